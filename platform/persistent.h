// TPersistent: the assignment protocol. Dest.Assign(Source) asks Source to
// copy itself into Dest (AssignTo) when Dest does not know Source's class;
// when neither side knows the other, EConvertError
// "Cannot assign a <source class> to a <dest class>" is raised.
#pragma once

#include "platform/types.h"

class TPersistent : public TObject {
 public:
  // Copies Source into this object. Source may be null ("nil" in the
  // message). Derived classes handle the sources they know and call the
  // base for the rest.
  virtual void Assign(TPersistent* Source);

  // Copies this object into Dest. The base raises the conversion error.
  // Public because Assign of one class calls AssignTo of another.
  virtual void AssignTo(TPersistent* Dest);

 protected:
  // Raises EConvertError "Cannot assign a <Source> to a <this>".
  [[noreturn]] void AssignError(TPersistent* Source);
};
