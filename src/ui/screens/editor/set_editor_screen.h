#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>

#include "model/photo_model.h"
#include "sets/host_sets.h"
#include "ui/kit/screen.h"
#include "ui/screens/editor/set_editor_state.h"

class HeaderRow;
class NameField;
class Navigator;
class RaisedButton;
class EditorNotice;
class EditGrid;

// One implementation of the two set editors: header, name field, editing grid and the action
// row of "写真を追加", a second action and "登録". Image files and folders of them dropped on the
// screen are added too.
class SetEditorScreen : public Screen {
  Q_OBJECT
 public:
  // The sizes in which the two editors differ.
  struct Metrics {
    qreal marginDivisor;       // outer margin W / this
    qreal fieldHeightDivisor;  // name field W/1.3 wide and W / this high
    qreal actionRowMargin;     // fixed units around the action row
    qreal registerWidthDivisor = 0;  // "登録" W / this wide; 0 for its natural width
  };
  // The change of the stored sets that a confirmed action makes, as the store stands when asked.
  using ListChange = std::function<SetChange()>;

  HeaderRow* header() const { return header_; }
  NameField* nameField() const { return name_; }
  EditGrid* grid() const { return grid_; }
  RaisedButton* addButton() const { return add_; }
  RaisedButton* secondButton() const { return second_; }
  RaisedButton* registerButton() const { return register_; }
  EditorNotice* notice() const { return notice_; }
  // The paths of the set found missing by the last check of the whole list.
  const QStringList& missingPaths() const { return missing_; }
  // True once the screen has been left, by a confirmed action or the back arrow.
  bool hasLeft() const { return left_; }
  SetEditorState& state() const { return *state_; }

 protected:
  SetEditorScreen(AppContext context, std::unique_ptr<SetEditorState> state, Metrics metrics, const QString& secondLabel,
                  QColor secondColor);
  ~SetEditorScreen() override;

  void build(qreal W, qreal H) override;
  void release() override;
  QWidget* firstFocus() override;
  // Puts a further button into the action row, before "登録".
  void addActionButton(RaisedButton* button);
  virtual void secondAction() = 0;
  // What "登録" changes of the stored sets.
  virtual SetChange savedChange() = 0;

  // Keeps the change on the disk, waits for the stored list if it is still loading, then stores the
  // change of it without waiting for the write and opens a fresh set list. A list that cannot be
  // loaded is never written over.
  void confirm(ListChange change);
  // Opens a fresh set list with the back-slide move; nothing is written.
  void leave();

  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  static QCoro::Task<> commit(QPointer<SetEditorScreen> self, ListChange change, HostSets::SaveHold hold);
  static QCoro::Task<> addDropped(QPointer<SetEditorScreen> self, QStringList localPaths);
  // Which photos of the list are missing, asked off the UI thread whenever the list changed.
  static QCoro::Task<> checkMissing(QPointer<SetEditorScreen> self, QStringList paths);
  // "フォルダから探す": the missing photos found by name in a chosen folder take their places.
  static QCoro::Task<> findInFolder(QPointer<SetEditorScreen> self);
  // The open-file dialog for the missing photo at `index`; the focus stays on its tile.
  static QCoro::Task<> replacePhoto(QPointer<SetEditorScreen> self, int index);
  void placeNoticeAndGrid();
  // Sets the unreadable store file aside, then finishes the save that was asked for.
  static QCoro::Task<> setAsideAndSave(QPointer<SetEditorScreen> self, ListChange change, HostSets::SaveHold hold);
  void showLoadFailure(ListChange change);
  static QCoro::Task<> storeAndReport(QCoro::Task<FileError> saving, QPointer<Navigator> navigator, HostSets::SaveHold hold);
  void render();
  void placeActionRow(qreal top, qreal innerLeft, qreal innerW);

  std::unique_ptr<SetEditorState> state_;
  Metrics metrics_;
  HeaderRow* header_;
  NameField* name_;
  EditorNotice* notice_;
  EditGrid* grid_;
  RaisedButton* add_;
  RaisedButton* second_;
  RaisedButton* register_;
  QList<RaisedButton*> extra_;
  qreal labelSize_ = 0;
  // Where the name field ends and the action row begins, as the last build placed them.
  qreal fieldBottom_ = 0;
  qreal rowTop_ = 0;
  qreal margin_ = 0;
  QStringList checked_;  // the list the last missing-photo check was asked for
  QStringList missing_;
  bool busy_ = false;  // a confirmed action waits for the stored list
  bool left_ = false;
};
