// TList: an ordered list of untyped pointers that owns nothing; the base of
// the registries and item lists. TThreadList: a TList behind a re-entrant
// lock, for lists shared between threads.
#pragma once

#include <mutex>
#include <vector>

#include "platform/types.h"

class TList : public TObject {
 public:
  ~TList() override = default;
  int Count() const { return int(items_.size()); }
  // Raises EListError "List index out of bounds (i)" outside 0..Count-1.
  void* Items(int Index) const;
  void SetItem(int Index, void* Item);
  int Add(void* Item);
  void Insert(int Index, void* Item);
  void Delete(int Index);
  // Removes the first occurrence; answers its old index or -1.
  int Remove(void* Item);
  // Same as Remove but answers the item (null when absent).
  void* Extract(void* Item);
  int IndexOf(void* Item) const;
  void Move(int CurIndex, int NewIndex);
  void Exchange(int Index1, int Index2);
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }
  virtual void Clear();
  void Pack();  // removes null entries
  // Direct access for loops; valid until the list changes.
  void* const* List() const { return items_.data(); }

 private:
  void CheckIndex(int Index, int Limit) const;
  std::vector<void*> items_;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TThreadList : public TObject {
 public:
  // Locks the list (re-entrant) and answers it; pair with UnlockList.
  TList* LockList();
  void UnlockList();
  // Each of these locks for its own duration. Add ignores duplicates unless
  // Duplicates is dupAccept; with dupError a duplicate raises EListError.
  void Add(void* Item);
  void Remove(void* Item);
  void Clear();
  TDuplicates Duplicates = dupIgnore;

 private:
  std::recursive_mutex lock_;
  TList list_;
};
