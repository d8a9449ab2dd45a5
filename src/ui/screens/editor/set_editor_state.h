#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QHash>
#include <QStringList>

#include <coroutine>
#include <optional>
#include <vector>

#include "model/photo_model.h"
#include "platform/system/app_context.h"
#include "sets/store_messages.h"

class QWidget;

// What the two set editors share: the stored sets as loaded when the editor opened, and the
// changes to the set on screen (its name and its photo list). Emits changed() for every change
// that asks for a redraw; typing the name asks for none.
class SetEditorState : public QObject {
  Q_OBJECT
 public:
  static constexpr auto imagesLabel = "images";

  explicit SetEditorState(AppContext context) : context_(context) {}

  // Every stored set as loadPhotoList delivered it; unset until the load has finished, and after
  // a failed load.
  std::optional<QList<PhotoModelPtr>> photoModelList;
  // Why the last load failed; empty while it runs and after a load that succeeded.
  QString loadError;
  store_messages::LoadProblem loadProblem = store_messages::LoadProblem::Other;
  // True once the unreadable store file has been set aside for this editor: the stored list
  // started anew, without the set this editor may have been opened on.
  bool startedAnew = false;
  bool isLoading() const { return loading_; }
  // The editor is covered for good: the stored sets are let go, and a load still running keeps
  // nothing when it ends.
  void release();

  // Loads every stored set into photoModelList; nobody waits for the first load, and nothing is
  // redrawn after it. A failure is kept in loadError.
  QCoro::Task<> initPhotoList();
  // The open-file dialog over `window`: a chosen path goes to the end of the list, with a redraw.
  QCoro::Task<> openImageFile(QWidget* window);
  // The open-file dialog for the photo at `index`: a chosen path takes its place in the list.
  QCoro::Task<> replaceByImageFile(int index, QWidget* window);
  // Waits for a load that is running; then loads again if the last one failed. True when
  // photoModelList holds the stored sets.
  QCoro::Task<bool> ensureLoaded();

  // The name and the photo list of the set on screen.
  virtual QString title() const = 0;
  virtual void setTitle(const QString& title) = 0;
  virtual QStringList photoPathList() const = 0;

  void removePhoto(int index);
  // Photo `from` takes place `to`; those between close up. One redraw.
  void movePhoto(int from, int to);
  // Paths dropped on the editor, in their order, with one redraw.
  void appendPhotos(const QStringList& paths);
  // Every entry that is a key of `newPaths` takes its value, in place; one redraw when any did.
  void relinkPhotos(const QHash<QString, QString>& newPaths);

 Q_SIGNALS:
  void changed();
  void loadFinished();

 protected:
  virtual void setPhotoPathList(QStringList paths) = 0;

 private:
  // Waits for the running load's end; resumed straight from it, not through the event loop, so a
  // save waiting for the load goes on even when the process ends and the event loop runs no more.
  struct LoadEnd {
    SetEditorState* state;
    bool await_ready() const noexcept { return !state->loading_; }
    void await_suspend(std::coroutine_handle<> waiter) { state->loadWaiters_.push_back(waiter); }
    void await_resume() const noexcept {}
  };

  const AppContext context_;
  std::vector<std::coroutine_handle<>> loadWaiters_;
  bool loading_ = false;
  bool released_ = false;
};
