/*
 * TList wraps a vector of untyped pointers and checks every indexed access through CheckIndex,
 * which raises EListError with the bad index. TThreadList puts a TList behind a recursive mutex.
 * Its Add, Remove and Clear lock for their own duration, while LockList keeps the lock until
 * UnlockList.
 */
#include "platform/list.h"

#include <algorithm>

#include "platform/exceptions.h"

// Limit is exclusive; Insert passes Count()+1 so Count itself appends. With 3 items, Insert(3)
// works and Insert(4) raises.
void TList::CheckIndex(int Index, int Limit) const {
  if (Index < 0 || Index >= Limit) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  }
}

void* TList::Items(int Index) const {
  CheckIndex(Index, Count());
  return items_[size_t(Index)];
}

void TList::SetItem(int Index, void* Item) {
  CheckIndex(Index, Count());
  items_[size_t(Index)] = Item;
}

int TList::Add(void* Item) {
  items_.push_back(Item);
  return Count() - 1;
}

void TList::Insert(int Index, void* Item) {
  CheckIndex(Index, Count() + 1);
  items_.insert(items_.begin() + Index, Item);
}

void TList::Delete(int Index) {
  CheckIndex(Index, Count());
  items_.erase(items_.begin() + Index);
}

// Only the first match goes; later duplicates stay in the list.
int TList::Remove(void* Item) {
  int index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

// For a null Item found in the list the answer is still null, the same as for an absent item.
void* TList::Extract(void* Item) { return Remove(Item) >= 0 ? Item : nullptr; }

int TList::IndexOf(void* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : int(it - items_.begin());
}

// Equal indexes return before any check, even when out of range. For [a,b,c], Move(0,2) erases a
// to give [b,c], then inserts at 2 to give [b,c,a].
void TList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(NewIndex, Count());
  void* item = Items(CurIndex);
  items_.erase(items_.begin() + CurIndex);
  items_.insert(items_.begin() + NewIndex, item);
}

void TList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1, Count());
  CheckIndex(Index2, Count());
  std::swap(items_[size_t(Index1)], items_[size_t(Index2)]);
}

void TList::Clear() { items_.clear(); }

// Every null entry goes; the others keep their order.
void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }

// The lock stays held after return; each call needs its own UnlockList. Being recursive, the same
// thread may call Add meanwhile.
TList* TThreadList::LockList() {
  lock_.lock();
  return &list_;
}

void TThreadList::UnlockList() { lock_.unlock(); }

void TThreadList::Add(void* Item) {
  std::lock_guard guard(lock_);
  // The duplicate test and the append happen under one lock, so two threads cannot both add the
  // same item.
  if (Duplicates != dupAccept && list_.IndexOf(Item) >= 0) {
    if (Duplicates == dupError) throw EListError("List does not allow duplicates");
    return;
  }
  list_.Add(Item);
}

void TThreadList::Remove(void* Item) {
  std::lock_guard guard(lock_);
  list_.Remove(Item);
}

void TThreadList::Clear() {
  std::lock_guard guard(lock_);
  list_.Clear();
}
