#include "ui/screens/editor/set_editor_state.h"

#include <QPointer>

#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/images/image_files.h"
#include "platform/system/detached_task.h"
#include "platform/system/file_dialog.h"
#include "sets/host_sets.h"

QCoro::Task<> SetEditorState::initPhotoList() {
  QPointer<SetEditorState> self(this);
  loading_ = true;
  loadError.clear();
  auto listing = HostSets::list();
  HostSets::Listing loaded = co_await std::move(listing);
  if (!self) co_return;
  if (released_) {
    context_.sets().release(std::move(loaded.sets));
  } else {
    photoModelList = std::move(loaded.sets);
    loadError = loaded.failure ? errorText(loaded.failure) : QString();
    if (loaded.failure) loadProblem = loaded.problem;
  }
  loading_ = false;
  // The waiters may end this object: nothing of it is touched after they ran.
  const std::vector<std::coroutine_handle<>> waiters = std::exchange(loadWaiters_, {});
  Q_EMIT loadFinished();
  if (!self) co_return;
  for (std::coroutine_handle<> waiter : waiters) waiter.resume();
}

void SetEditorState::release() {
  released_ = true;
  context_.sets().release(std::exchange(photoModelList, std::nullopt));
}

QCoro::Task<bool> SetEditorState::ensureLoaded() {
  QPointer<SetEditorState> self(this);
  if (loading_) co_await LoadEnd{this};
  if (!self) co_return false;
  if (!photoModelList) {
    // The store keeps no failed read, so a store file mended in the meantime is read afresh.
    auto loading = initPhotoList();
    co_await std::move(loading);
  }
  co_return self && photoModelList.has_value();
}

QCoro::Task<> SetEditorState::openImageFile(QWidget* window) {
  QPointer<SetEditorState> self(this);
  FileDialog* dialog = context_.fileDialog();
  if (!dialog) throw std::runtime_error("No open-file dialog is registered.");
  auto picking = dialog->pickFile(window, QString::fromLatin1(imagesLabel), image_files::extensions(), QString());
  const std::optional<QString> path = co_await std::move(picking);
  if (!self || !path) co_return;
  appendPhotos({*path});
}

QCoro::Task<> SetEditorState::replaceByImageFile(int index, QWidget* window) {
  QPointer<SetEditorState> self(this);
  const QStringList before = photoPathList();
  if (index < 0 || index >= before.size()) co_return;
  const QString old = before[index];
  FileDialog* dialog = context_.fileDialog();
  if (!dialog) throw std::runtime_error("No open-file dialog is registered.");
  // The dialog opens where the photo was, or as near to it as still exists, or where the set's
  // other photos are: looked up off the UI thread, as a missing folder may be on a share that hangs.
  auto looking = image_files::startFolderAsync(context_.serialPool<image_files::FolderReads>(), old, before);
  const QString startIn = co_await std::move(looking);
  if (!self) co_return;
  auto picking = dialog->pickFile(window, QString::fromLatin1(imagesLabel), image_files::extensions(), startIn);
  const std::optional<QString> path = co_await std::move(picking);
  if (!self || !path) co_return;
  // The photo keeps its place even if the list changed while the dialog was open.
  QStringList paths = photoPathList();
  const qsizetype at = index < paths.size() && paths[index] == old ? index : paths.indexOf(old);
  if (at < 0) co_return;
  paths[at] = *path;
  setPhotoPathList(std::move(paths));
  Q_EMIT changed();
}

void SetEditorState::relinkPhotos(const QHash<QString, QString>& newPaths) {
  QStringList paths = photoPathList();
  bool any = false;
  for (QString& p : paths) {
    const auto it = newPaths.constFind(p);
    if (it == newPaths.constEnd()) continue;
    p = *it;
    any = true;
  }
  if (!any) return;
  setPhotoPathList(std::move(paths));
  Q_EMIT changed();
}

void SetEditorState::removePhoto(int index) {
  QStringList paths = photoPathList();
  if (index < 0 || index >= paths.size()) return;
  paths.removeAt(index);
  setPhotoPathList(std::move(paths));
  Q_EMIT changed();
}

void SetEditorState::movePhoto(int from, int to) {
  QStringList paths = photoPathList();
  if (from == to || from < 0 || to < 0 || from >= paths.size() || to >= paths.size()) return;
  paths.move(from, to);
  setPhotoPathList(std::move(paths));
  Q_EMIT changed();
}

void SetEditorState::appendPhotos(const QStringList& paths) {
  if (paths.isEmpty()) return;
  setPhotoPathList(photoPathList() + paths);
  Q_EMIT changed();
}
