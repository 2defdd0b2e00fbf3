/*
 * Base of the assignment protocol. Assign hands the work to Source->AssignTo, whose base version
 * raises, so a conversion succeeds only where a derived Assign or AssignTo handles the pair.
 */
#include "platform/persistent.h"

#include "platform/exceptions.h"

void TPersistent::Assign(TPersistent* Source) {
  if (Source != nullptr) {
    Source->AssignTo(this);
    return;
  }
  AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) {
  // Dest could not take us and we cannot give ourselves to Dest.
  std::string dest_name = Dest != nullptr ? Dest->ClassName() : "nil";
  throw EConvertError("Cannot assign a " + ClassName() + " to a " + dest_name);
}

void TPersistent::AssignError(TPersistent* Source) {
  std::string source_name = Source != nullptr ? Source->ClassName() : "nil";
  throw EConvertError("Cannot assign a " + source_name + " to a " + ClassName());
}
