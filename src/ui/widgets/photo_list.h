#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include "ui/widgets/set_list.h"

// The set list of the set chooser: a tap checks that every photo of the set is still on disk,
// then starts its slide show or tells the user to mend the set.
class PhotoList : public SetList {
  Q_OBJECT
 public:
  explicit PhotoList(QWidget* parent = nullptr);

  // Tests each path in list order, one at a time off the UI thread, and writes one console line
  // per path; delivers true when any path does not name a file. A test that fails outright
  // fails the check.
  static QCoro::Task<bool> checkMissingPath(PhotoModelPtr photoModel);

  // Opens the missing-photo dialog over the stack that holds `from` and returns at once.
  static void alertMissingPath(QWidget* from);

 private:
  static QCoro::Task<> choose(QPointer<PhotoList> self, PhotoModelPtr photoModel);
};
