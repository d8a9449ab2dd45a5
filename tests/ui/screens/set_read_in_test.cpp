// CTest labels: text_and_files

// "読み込む" on the set list: every kind of set folder that must be refused, and nothing of it
// added to the stored list.
#include <algorithm>
#include <functional>

#include "support/console_capture.h"
#include "support/set_transfer_fixture.h"

namespace {

struct Refusal {
  const char* name;
  // Fills the set folder; `outside` is a folder beside it with a photo "外.jpg".
  std::function<void(const QDir& set, const QDir& outside)> make;
  const char* said;  // what the host reads
};

void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

void writeText(const QDir& dir, const QString& name, const QByteArray& text) {
  QFile file(dir.filePath(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// A set file naming these photos; each "写真.jpg" named is made unless the name says otherwise.
void setFileNaming(const QDir& dir, const QByteArray& namesJson) {
  writeText(dir, QStringLiteral("写真.jpg"), "jpeg bytes");
  writeText(dir, set_folder::setFileName, "{\"title\":\"持ち込み\",\"photoPathList\":[" + namesJson + "]}");
}

class SetReadInRefusal : public SetTransferFixture, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SetReadInRefusal, RefusesAndAddsNothing) {
  const Refusal& c = GetParam();
  const QByteArray store = storeFileFor({{QStringLiteral("前からのセット"), {photo(QStringLiteral("a.jpg"))}}});
  writeStoreFile(store);
  const QDir set(destinationRoot.filePath(QStringLiteral("持ち込んだ セット")));
  const QDir outside(destinationRoot.filePath(QStringLiteral("ほかのフォルダ")));
  set.mkpath(QStringLiteral("."));
  outside.mkpath(QStringLiteral("."));
  writeText(outside, QStringLiteral("外.jpg"), "someone else's photo");
  c.make(set, outside);

  ConsoleCapture console;
  DialogCard* message = readIn(set.path(), QSize(640, 400));
  saveScreenshot(app->nav.get(), QStringLiteral("read_in_refused_") + QString::fromUtf8(c.name) + QStringLiteral("_640x400"));
  EXPECT_EQ(message->title()->text(), QStringLiteral("セットを読み込めませんでした"));
  EXPECT_TRUE(bodyOf(message).contains(QString::fromUtf8(c.said))) << bodyOf(message).toStdString();
  EXPECT_TRUE(bodyOf(message).contains(QStringLiteral("セットは追加していません。")));
  // The exact reason goes to the console, once.
  EXPECT_EQ(std::ranges::count_if(console.lines(),
                          [](const QString& l) { return l.startsWith(QStringLiteral("The set was not read in: ")); }),
            1)
      << console.lines().join(u'\n').toStdString();
  EXPECT_EQ(savedFile(), store);
  // However large the file's texts, the message and the console quote a few lines of them.
  EXPECT_LT(bodyOf(message).size(), 1500);
  for (const QString& line : console.lines()) EXPECT_LT(line.size(), 5000);
}

const QByteArray deepNesting = QByteArray(2000, '[') + QByteArray(2000, ']');

// `count` copies of one JSON text, comma-separated.
QByteArray repeated(const QByteArray& text, int count) {
  QByteArray list;
  for (int i = 0; i < count; ++i) list += (i ? "," : "") + text;
  return list;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetReadInRefusal,
    ::testing::Values(
        Refusal{"NoSetFile", [](const QDir&, const QDir&) {}, "「セット.pikarimo.json」がありません"},
        Refusal{"NotJson", [](const QDir& d, const QDir&) { writeText(d, set_folder::setFileName, "{\"title\":"); },
                "壊れているか"},
        Refusal{"NestedWithoutEnd", [](const QDir& d, const QDir&) { writeText(d, set_folder::setFileName, deepNesting); },
                "壊れているか"},
        Refusal{"NoPhotoList", [](const QDir& d, const QDir&) { writeText(d, set_folder::setFileName, "{\"title\":\"x\"}"); },
                "壊れているか"},
        Refusal{"NameNotAText", [](const QDir& d, const QDir&) { setFileNaming(d, "\"写真.jpg\",5"); }, "壊れているか"},
        Refusal{"SetFileIsAFolder", [](const QDir& d, const QDir&) { d.mkdir(set_folder::setFileName); }, "開けませんでした"},
        Refusal{"UpAndOut", [](const QDir& d, const QDir&) { setFileNaming(d, "\"写真.jpg\",\"../ほかのフォルダ/外.jpg\""); },
                "フォルダの外を指す写真の名前があります。安全のため読み込みませんでした。\n・../ほかのフォルダ/外.jpg"},
        Refusal{"UpAndOutWindowsStyle",
                [](const QDir& d, const QDir&) { setFileNaming(d, "\"..\\\\ほかのフォルダ\\\\外.jpg\""); }, "フォルダの外を指す"},
        Refusal{"AbsolutePath",
                [](const QDir& d, const QDir& o) { setFileNaming(d, "\"" + o.filePath(QStringLiteral("外.jpg")).toUtf8() + "\""); },
                "フォルダの外を指す"},
        Refusal{"DrivePath", [](const QDir& d, const QDir&) { setFileNaming(d, "\"C:\\\\Users\\\\yamada\\\\写真.jpg\""); },
                "フォルダの外を指す"},
        Refusal{"LinkLeadingOut",
                [](const QDir& d, const QDir& o) {
                  QFile::link(o.filePath(QStringLiteral("外.jpg")), d.filePath(QStringLiteral("リンク.jpg")));
                  setFileNaming(d, "\"写真.jpg\",\"リンク.jpg\"");
                },
                "フォルダの外を指す写真の名前があります。安全のため読み込みませんでした。\n・リンク.jpg"},
        Refusal{"FolderLinkLeadingOut",
                [](const QDir& d, const QDir& o) {
                  QFile::link(o.path(), d.filePath(QStringLiteral("中")));
                  setFileNaming(d, "\"中/外.jpg\"");
                },
                "フォルダの外を指す"},
        // A crafted file just under the size limit: ten names of 1.5 MB that lead up and out.
        Refusal{"HugeNames", [](const QDir& d, const QDir&) { setFileNaming(d, repeated("\"../" + QByteArray(1500000, 'x') + "\"", 10)); },
                "写真として使えない名前があります。「書き出す」で作ったフォルダを選んでください。\n・../xxxxxxxxxxxxx"},
        Refusal{"HugeTitle",
                [](const QDir& d, const QDir&) {
                  writeText(d, QStringLiteral("写真.jpg"), "jpeg bytes");
                  writeText(d, set_folder::setFileName, "{\"title\":\"" + QByteArray(4000000, 'T') + "\",\"photoPathList\":[\"写真.jpg\"]}");
                },
                "セットの名前が長すぎます（1000 文字まで）"},
        Refusal{"MorePhotosThanASetHolds", [](const QDir& d, const QDir&) { setFileNaming(d, repeated("\"写真.jpg\"", set_folder::maxPhotos + 1)); },
                "10000 枚より多くの写真"},
        // Sparse: it claims 64 GB and holds nothing; nothing of it is read.
        Refusal{"LargerThanASetFile",
                [](const QDir& d, const QDir&) {
                  QFile file(d.filePath(set_folder::setFileName));
                  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                  ASSERT_TRUE(file.resize(qint64(64) << 30));
                },
                "「セット.pikarimo.json」が大きすぎます（16 MB まで）"},
        Refusal{"ListsItself", [](const QDir& d, const QDir&) { setFileNaming(d, "\"写真.jpg\",\"セット.pikarimo.json\""); },
                "\n・セット.pikarimo.json（写真のファイルではありません）"},
        Refusal{"NotAPhoto",
                [](const QDir& d, const QDir&) {
                  writeText(d, QStringLiteral("メモ.txt"), "a note");
                  setFileNaming(d, "\"写真.jpg\",\"メモ.txt\"");
                },
                "\n・メモ.txt（写真のファイルではありません）"},
        Refusal{"DetourInsideTheFolder",
                [](const QDir& d, const QDir&) {
                  d.mkdir(QStringLiteral("sub"));
                  setFileNaming(d, "\"sub/../写真.jpg\"");
                },
                "\n・sub/../写真.jpg（「.」「..」や空の部分を含む名前です）"},
        Refusal{"MissingPhoto", [](const QDir& d, const QDir&) { setFileNaming(d, "\"写真.jpg\",\"ない 写真.jpg\""); },
                "セットの写真 1 枚がフォルダにありません。フォルダを丸ごとコピーし直してから、もう一度読み込んでください。\n・ない 写真.jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

// The set file itself may be chosen in place of its folder; a link that stays inside is the set's.
TEST_F(SetTransferFixture, ReadsInFromTheSetFileItself) {
  writeStoreFile(storeFileFor({}));
  const QDir set(destinationRoot.filePath(QStringLiteral("持ち込んだ セット")));
  set.mkpath(QStringLiteral("写真"));
  writeText(set, QStringLiteral("写真/一枚目.jpg"), "jpeg bytes");
  QFile::link(set.filePath(QStringLiteral("写真/一枚目.jpg")), set.filePath(QStringLiteral("近道.jpg")));
  writeText(set, set_folder::setFileName, "{\"title\":\"持ち込み\",\"photoPathList\":[\"写真/一枚目.jpg\",\"近道.jpg\"]}");
  DialogCard* message = readIn(set.filePath(set_folder::setFileName));
  EXPECT_EQ(message->title()->text(), QStringLiteral("セットを読み込みました"));
  EXPECT_EQ(savedFile(), storeFileFor({{QStringLiteral("持ち込み"),
                                        {set.filePath(QStringLiteral("写真/一枚目.jpg")), set.filePath(QStringLiteral("近道.jpg"))}}}));
}

// A title at the limit is read in whole, and the message shows a line of it.
TEST_F(SetTransferFixture, ALongTitleIsReadInWholeAndShownShort) {
  writeStoreFile(storeFileFor({}));
  const QDir set(destinationRoot.filePath(QStringLiteral("長い 名前")));
  set.mkpath(QStringLiteral("."));
  writeText(set, QStringLiteral("写真.jpg"), "jpeg bytes");
  const QString title = QString(set_folder::maxTitleLength - 1, u'宴') + QStringLiteral("終");
  writeText(set, set_folder::setFileName, "{\"title\":\"" + title.toUtf8() + "\",\"photoPathList\":[\"写真.jpg\"]}");
  DialogCard* message = readIn(set.path());
  EXPECT_EQ(message->title()->text(), QStringLiteral("セットを読み込みました"));
  EXPECT_LT(bodyOf(message).size(), 200);
  EXPECT_TRUE(bodyOf(message).contains(QStringLiteral("宴…"))) << bodyOf(message).toStdString();
  EXPECT_EQ(savedFile(), storeFileFor({{title, {set.filePath(QStringLiteral("写真.jpg"))}}}));
}

}  // namespace
