/*
 * Keeps a black full-screen window on a second screen in step with the host's window. Audience
 * opens it, and whenever the top Screen changes it asks that Screen for a new widget, which
 * AudienceWindow sizes to itself and deletes when it is replaced. Keys pressed there are sent on
 * to the host's window. AudienceButton follows openChanged and screensChanged. Losing the screen,
 * or the host's window closing or hiding, leads to close(), which also tells the Screen that it is
 * no longer shown.
 */
#include "ui/kit/audience.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

#include "platform/images/image_loader.h"
#include "ui/kit/blank_curtain.h"
#include "ui/kit/navigator.h"
#include "ui/kit/photo_view.h"
#include "ui/kit/screen.h"
#include "ui/kit/theme.h"

namespace {
constexpr int kMessageMs = 3000;
}  // namespace

AudienceWindow::AudienceWindow(Navigator* navigator, const QString& quietTitle)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), navigator_(navigator), quiet_(new QLabel(quietTitle, this)) {
  // The app ends with the host's window, whatever the TV still shows.
  setAttribute(Qt::WA_QuitOnClose, false);
  // The host keeps the keyboard in their own window when the view opens.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(quietTitle);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  pal.setColor(QPalette::WindowText, Qt::white);
  setPalette(pal);
  setCursor(Qt::BlankCursor);
  setFocusPolicy(Qt::StrongFocus);
  quiet_->setAlignment(Qt::AlignCenter);
  quiet_->setPalette(pal);
}

void AudienceWindow::setContent(QWidget* content) {
  // Setting the same widget again keeps it; a replaced one is deleted only once control is back in
  // the event loop.
  if (content_ && content_ != content) content_->deleteLater();
  content_ = content;
  quiet_->setVisible(!content);
  if (content) {
    // The guests see no focus ring and nothing to press.
    content->setFocusPolicy(Qt::NoFocus);
    // Reaches only the children that exist now, so a view should be complete when it is handed
    // over.
    for (QWidget* child : content->findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
    content->show();
  }
  // Content that arrives after the last resize would otherwise keep its own size.
  place();
}

void AudienceWindow::resizeEvent(QResizeEvent*) { place(); }

void AudienceWindow::place() {
  quiet_->setFont(theme::font(height() / 10.0, true));
  quiet_->setGeometry(rect());
  if (content_) content_->setGeometry(rect());
}

void AudienceWindow::keyPressEvent(QKeyEvent* e) { forward(e); }

void AudienceWindow::keyReleaseEvent(QKeyEvent* e) { forward(e); }

void AudienceWindow::forward(QKeyEvent* e) {
  if (!navigator_) return;
  QWidget* host = navigator_->window();
  // A window remembers its focus widget even while it is inactive, so the key lands where the host
  // last was; without one, the top screen gets it.
  QWidget* target = host->focusWidget() ? host->focusWidget() : navigator_->topScreen();
  if (!target) return;
  // sendEvent() does not take ownership, so the copy can live on the stack.
  QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), ushort(e->count()));
  QApplication::sendEvent(target, &copy);
}

AudiencePhoto::AudiencePhoto(AppContext context, const BlankCurtain* curtain, QWidget* parent)
    : QWidget(parent), photo_(new PhotoView(context, this)) {
  photo_->setEnlargesToFill(true);
  // The signal reports only changes, so a curtain that is already down has to be read here.
  photo_->setVisible(!curtain->isVisible());
  connect(curtain, &BlankCurtain::laid, photo_, [this](bool over) { photo_->setVisible(!over); });
}

void AudiencePhoto::setPhotoPath(const QString& path) { photo_->setPhotoPath(path); }


void AudiencePhoto::resizeEvent(QResizeEvent*) {
  // The photo as large as the screen allows, with a thin black edge that a TV's overscan may eat.
  const qreal margin = std::min(width(), height()) / 40.0;
  // At 1920 × 1080 the margin is 1080 / 40 = 27 on every side, which leaves 1866 × 1026. The
  // signal comes after this, so listeners read the new box.
  photo_->setGeometry(QRectF(rect()).adjusted(margin, margin, -margin, -margin).toRect());
  Q_EMIT boxChanged();
}

const QString AudienceButton::openLabel = QStringLiteral("テレビに映す");
const QString AudienceButton::closeLabel = QStringLiteral("映すのをやめる");

AudienceButton::AudienceButton(QWidget* parent) : RaisedButton(openLabel, theme::grey, theme::white, parent) {
  setToolTip(QStringLiteral("写真をテレビやプロジェクターに映します（F5）"));
  hide();
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (navigator_) navigator_->audience()->toggle();
  });
}

void AudienceButton::build(Navigator* navigator, qreal W) {
  navigator_ = navigator;
  // build() may run again for a new width; attached_ keeps the connections single. A null
  // navigator leaves it false, so a later call can still connect.
  if (navigator && !std::exchange(attached_, true)) {
    connect(navigator->audience(), &Audience::openChanged, this, &AudienceButton::sync);
    connect(navigator->audience(), &Audience::screensChanged, this, &AudienceButton::sync);
  }
  const qreal labelSize = std::max(W / 70, 11.0);
  const QFontMetricsF fm(theme::font(labelSize));
  // Wide enough for the longer label, so the button keeps its size when the text switches.
  const qreal width = std::max(fm.horizontalAdvance(openLabel), fm.horizontalAdvance(closeLabel)) + W / 40;
  setMetrics(QSizeF(width, fm.height() + W / 120), labelSize, false);
  sync();
}

void AudienceButton::sync() {
  if (!navigator_) return;
  const Audience* audience = navigator_->audience();
  setText(audience->isOpen() ? closeLabel : openLabel);
  // Stays on show while the view is open, even with no other screen to be found, so the host can
  // still close it.
  setVisible(audience->isOpen() || audience->otherScreen() != nullptr);
}

const QString OnAirNote::onAirText = QStringLiteral("テレビに映しています");

OnAirNote::OnAirNote(AppContext context, QWidget* parent)
    : QWidget(parent), label_(new QLabel(onAirText, this)), next_(new PhotoView(context, this)), seconds_(new QLabel(this)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  next_->setDecodePriority(int(ImageLoader::Priority::next));
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  for (QLabel* l : {label_, seconds_}) {
    l->setPalette(pal);
    l->setAlignment(Qt::AlignCenter);
  }
  next_->hide();
  seconds_->hide();
  hide();
}

void OnAirNote::build(qreal W) {
  W_ = W;
  // Never smaller than the host can read at a glance on a small window.
  label_->setFont(theme::font(std::max(W / 70, 11.0), true));
  seconds_->setFont(theme::font(std::max(W / 80, 10.0)));
  place();
}

void OnAirNote::setNext(const QString& path, int secondsLeft) {
  const bool shown = !path.isEmpty();
  next_->setPhotoPath(path);
  seconds_->setText(QStringLiteral("次の写真まで あと %1 秒").arg(secondsLeft));
  // isVisibleTo() ignores whether the note itself is hidden, so this also works before the note is
  // shown. A call that changes only the photo or the seconds stops here without a new layout.
  if (shown == next_->isVisibleTo(this)) return;
  next_->setVisible(shown);
  seconds_->setVisible(shown);
  place();
}

void OnAirNote::place() {
  const qreal pad = W_ / 160;
  const QSizeF text = label_->sizeHint();
  const bool withNext = next_->isVisibleTo(this);
  // A 16:9 box: a W_ of 1280 gives about 183 × 103, with a pad of 8.
  const QSizeF thumb(W_ / 7, W_ / 7 * 9 / 16);
  const QSizeF secs = seconds_->sizeHint();
  const qreal width = std::max({text.width(), withNext ? thumb.width() : 0.0, withNext ? secs.width() : 0.0}) + 2 * pad;
  qreal y = pad;
  label_->setGeometry(QRectF(pad, y, width - 2 * pad, text.height()).toRect());
  y += text.height();
  if (withNext) {
    y += pad;
    next_->setGeometry(QRectF((width - thumb.width()) / 2, y, thumb.width(), thumb.height()).toRect());
    y += thumb.height() + pad / 2;
    seconds_->setGeometry(QRectF(pad, y, width - 2 * pad, secs.height()).toRect());
    y += secs.height();
  }
  // Only the size is set here; the position is left to the owner.
  resize(QSizeF(width, y + pad).toSize());
}

void OnAirNote::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 0xB0));
  p.drawRoundedRect(QRectF(rect()), W_ / 160, W_ / 160);
}

const QString Audience::noOtherScreenText = QStringLiteral("もう一つの画面がつながっていません");

Audience::Audience(Navigator* navigator) : QObject(navigator), navigator_(navigator), message_(new QLabel(navigator)) {
  message_->setAlignment(Qt::AlignCenter);
  message_->setAttribute(Qt::WA_TransparentForMouseEvents);
  message_->setStyleSheet(QStringLiteral("QLabel { background: rgba(0, 0, 0, 200); color: white; border-radius: 8px; }"));
  message_->hide();
  navigator->installEventFilter(this);
  connect(qApp, &QGuiApplication::screenAdded, this, [this] { Q_EMIT screensChanged(); });
  // screen_ is a QPointer and can already be null when its screen is gone, so an open window
  // without a screen is closed too. Closing comes before screensChanged, so listeners find
  // isOpen() already false.
  connect(qApp, &QGuiApplication::screenRemoved, this, [this](QScreen* gone) {
    // The TV was unplugged: the view goes, and the host's window goes on as it was.
    if (gone == screen_ || (window_ && !screen_)) close();
    Q_EMIT screensChanged();
  });
}

// The window has no parent that would delete it. It goes at once, without the signals and calls of
// close().
Audience::~Audience() { delete window_.data(); }

QScreen* Audience::otherScreen() const {
  const QScreen* hosts = navigator_->window()->screen();
  QScreen* best = nullptr;
  for (QScreen* s : QGuiApplication::screens()) {
    if (s == hosts) continue;
    const QSize size = s->geometry().size();
    // Areas are compared in 64 bits, and on a tie the earlier screen stays. Geometry is in
    // device-independent pixels, so a 3840 × 2160 screen scaled by 2 counts as 1920 × 1080.
    if (!best || qint64(size.width()) * size.height() > qint64(best->geometry().width()) * best->geometry().height()) best = s;
  }
  return best;
}

void Audience::toggle() {
  if (isOpen()) close();
  else open();
}

void Audience::open() {
  if (window_) return;
  QScreen* target = otherScreen();
  if (!target) {
    say(noOtherScreenText);
    return;
  }
  screen_ = target;
  window_ = new AudienceWindow(navigator_, quietTitle_);
  // On the chosen screen before it shows, so that it goes full screen there and not on the host's.
  window_->winId();
  // windowHandle() is null until winId() has created the native window.
  window_->windowHandle()->setScreen(target);
  window_->setGeometry(target->geometry());
  window_->showFullScreen();
  // The host's window moved onto the TV: the view goes to the screen the host left.
  if (QWindow* host = navigator_->window()->windowHandle())
    connect(host, &QWindow::screenChanged, window_, [this](QScreen* now) {
      // A move to any screen but the guests' leaves the view alone. close() clears window_,
      // without which open() would return at once.
      if (now != screen_) return;
      close();
      open();
    });
  navigator_->window()->installEventFilter(this);
  // With this null, topChanged() cannot take the new window's screen for one already shown. If no
  // Screen is on top either, the window keeps its quiet title.
  shownFor_ = nullptr;
  topChanged();
  Q_EMIT openChanged(true);
}

void Audience::close() {
  if (!window_) return;
  AudienceWindow* closing = window_;
  // Cleared before anything is called, so isOpen() is already false for whoever reacts, and a
  // nested close() returns at once.
  window_ = nullptr;
  screen_ = nullptr;
  closing->hide();
  // Deferred because a key that this window is still forwarding can lead here.
  closing->deleteLater();
  if (shownFor_) shownFor_->audienceShown(false);
  shownFor_ = nullptr;
  Q_EMIT openChanged(false);
}

void Audience::topChanged() {
  // Null when the top widget is not a Screen; the guests then see the quiet title.
  auto* top = qobject_cast<Screen*>(navigator_->topScreen());
  if (!window_) return;
  if (top == shownFor_) return;
  // The old screen is told before the new view is made, and the new one only once its view is in
  // the window.
  if (shownFor_) shownFor_->audienceShown(false);
  shownFor_ = top;
  window_->setContent(top ? top->makeAudienceView(window_) : nullptr);
  if (top) top->audienceShown(true);
}

void Audience::say(const QString& text) {
  message_->setText(text);
  placeMessage();
  message_->show();
  message_->raise();
  // With message_ as its context, the timer does nothing if the label is gone.
  QTimer::singleShot(kMessageMs, message_, &QWidget::hide);
}

void Audience::placeMessage() {
  const qreal W = navigator_->width();
  const qreal H = navigator_->height();
  message_->setFont(theme::font(W / 45));
  message_->adjustSize();
  // Room around the text: a W of 1280 adds 51 × 21.
  const QSize size = message_->size() + QSize(int(W / 25), int(W / 60));
  message_->setGeometry(QRect(QPoint(int((W - size.width()) / 2), int(H * 0.82)), size));
}

// Only watches: returning false lets the event go on to its widget. close() is queued so that it
// runs after the current event, and a second queued call finds window_ null and does nothing.
bool Audience::eventFilter(QObject* watched, QEvent* event) {
  if (watched == navigator_ && event->type() == QEvent::Resize && message_->isVisible()) placeMessage();
  // The host's window closed or hid: the TV goes dark with it.
  if (watched == navigator_->window() && (event->type() == QEvent::Close || event->type() == QEvent::Hide) &&
      window_)
    QMetaObject::invokeMethod(this, &Audience::close, Qt::QueuedConnection);
  return false;
}
