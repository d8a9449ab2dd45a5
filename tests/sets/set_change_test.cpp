// CTest labels: text_and_files
#include <gtest/gtest.h>

#include <stdexcept>

#include "sets/set_change.h"

namespace {

QStringList titles(const QList<PhotoModelPtr>& sets) {
  QStringList out;
  for (const PhotoModelPtr& set : sets) out << set->title;
  return out;
}

// Builds new objects on each call, so no case sees another's change. Indexes 0 and 1 exist; 2 is
// the first one past the end.
QList<PhotoModelPtr> stored() {
  return {std::make_shared<PhotoModel>(QStringLiteral("夏祭り"), QStringList{QStringLiteral("/写真/1.jpg")}),
          std::make_shared<PhotoModel>(QStringLiteral("花見"), QStringList{})};
}

TEST(SetChange, MakesTheConfirmedChangeOfTheStoredSets) {
  const PhotoModel party(QStringLiteral("忘年会 2026"), {QStringLiteral("/写真/忘年会 2026/01_写真.jpg")});
  struct Case {
    const char* name;
    SetChange change;
    QStringList after;  // empty: no longer applies
  };
  // Index 2 shows what the last argument decides. With false, the change no longer applies and
  // applyTo throws. With true, the index counts for nothing once it is past the end: an edit is
  // appended as a new set, and a deletion leaves both sets as they are.
  const Case cases[] = {
      {"a new set", SetChange::add(party), {QStringLiteral("夏祭り"), QStringLiteral("花見"), QStringLiteral("忘年会 2026")}},
      {"an edit", SetChange::replace(1, party, false), {QStringLiteral("夏祭り"), QStringLiteral("忘年会 2026")}},
      {"a deletion", SetChange::remove(0, false), {QStringLiteral("花見")}},
      {"an edit of a set no longer stored", SetChange::replace(2, party, false), {}},
      {"a deletion of a set no longer stored", SetChange::remove(2, false), {}},
      {"an edit after the store started anew", SetChange::replace(2, party, true),
       {QStringLiteral("夏祭り"), QStringLiteral("花見"), QStringLiteral("忘年会 2026")}},
      {"a deletion after the store started anew", SetChange::remove(2, true), {QStringLiteral("夏祭り"), QStringLiteral("花見")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.after.isEmpty()) {
      EXPECT_THROW(c.change.applyTo(stored()), std::out_of_range);
      continue;
    }
    const QList<PhotoModelPtr> after = c.change.applyTo(stored());
    EXPECT_EQ(titles(after), c.after);
  }
  // The stored objects are never changed in place: screens still show them.
  const QList<PhotoModelPtr> before = stored();
  // The returned list is dropped on purpose. The lists hold shared pointers, so an edit written
  // through the pointer would show up in before[0] as well.
  SetChange::replace(0, party, false).applyTo(before);
  EXPECT_EQ(before[0]->title, QStringLiteral("夏祭り"));
}

}  // namespace
