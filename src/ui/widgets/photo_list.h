#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>

#include <functional>

#include "platform/system/app_context.h"
#include "ui/widgets/set_list.h"

class Screen;

// The set list of the set chooser: a tap checks that every photo of the set is still on disk,
// then starts its slide show or tells the user to mend the set.
class PhotoList : public SetList {
  Q_OBJECT
 public:
  // The screens a set leads to, made by the screen that holds the list: its slide show, and the
  // editor of the set at an index, for a set whose photos are missing.
  struct Opens {
    std::function<Screen*(PhotoModelPtr photoModel)> slideShow;
    std::function<Screen*(PhotoModelPtr photoModel, int setIndex)> editor;
  };
  PhotoList(AppContext context, Opens opens, QWidget* parent = nullptr);

  // Tests each path in list order, one at a time off the UI thread, and writes one console line
  // per path; delivers true when any path does not name a file. A test that fails outright
  // fails the check.
  QCoro::Task<bool> checkMissingPath(PhotoModelPtr photoModel) const;
  // As checkMissingPath, delivering the paths that name no file, in list order.
  QCoro::Task<QStringList> missingPaths(PhotoModelPtr photoModel) const;

  // Opens the missing-photo dialog over the stack that holds `from` and returns at once. It names
  // the missing files; "編集する" opens the editor of the set at `setIndex`.
  void alertMissingPath(QWidget* from, PhotoModelPtr photoModel, int setIndex, const QStringList& missing);
  // The names of the missing files as the dialog lists them: at most five, then how many more.
  static QString missingNames(const QStringList& missing);

 private:
  static QCoro::Task<> choose(QPointer<PhotoList> self, PhotoModelPtr photoModel, int setIndex);

  const AppContext context_;
  const Opens opens_;
};
