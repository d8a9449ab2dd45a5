// The journal file on Windows.
#include <windows.h>

#include "platform/store/journal_file.h"

namespace {

// Keeps one handle open for the journal's whole life, from JournalFile::open(), which checks it,
// to the destructor, which closes it. Reading, appending and cutting share the handle's file
// pointer, so each moves it first and the calls may come in any order. Changes count as done only
// after FlushFileBuffers() succeeds. The pointer from wide() borrows the QString's memory and must
// not outlive it.
const wchar_t* wide(const QString& path) { return reinterpret_cast<const wchar_t*>(path.utf16()); }

// Call it straight after the failing call, since another Win32 call may replace the thread's error
// code.
FileError lastError() { return FileError::fromSystem(int(::GetLastError())); }

class WindowsJournalFile final : public JournalFile {
 public:
  explicit WindowsJournalFile(HANDLE h) : h_(h) {}
  ~WindowsJournalFile() override { ::CloseHandle(h_); }

  QByteArray readAll(qint64 maxBytes, FileError& error) override {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(h_, start, nullptr, FILE_BEGIN)) {
      error = lastError();
      return {};
    }
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(h_, chunk, sizeof chunk, &got, nullptr)) {
        error = lastError();
        return {};
      }
      // A successful read of zero bytes is how ReadFile() reports the end of a disk file.
      if (got == 0) return bytes;
      bytes.append(chunk, qsizetype(got));
      if (bytes.size() > maxBytes) {
        error = FileError::plain(QStringLiteral("It holds more than %1 bytes.").arg(maxBytes));
        return {};
      }
    }
  }

  FileError append(const QByteArray& bytes) override {
    // readAll() starts from the beginning and may stop anywhere, so without this move the write
    // could overwrite earlier changes.
    if (!::SetFilePointerEx(h_, LARGE_INTEGER{}, nullptr, FILE_END)) return lastError();
    qint64 done = 0;
    while (done < bytes.size()) {
      DWORD n = 0;
      // WriteFile() takes a 32-bit length, so larger content is split: 2.5 GiB goes out as 1, 1
      // and 0.5 GiB.
      const DWORD chunk = DWORD(qMin<qint64>(bytes.size() - done, 1 << 30));
      if (!::WriteFile(h_, bytes.constData() + done, chunk, &n, nullptr)) return lastError();
      if (n == 0) return FileError::plain(QStringLiteral("The disk took no more bytes."));
      done += n;
    }
    return ::FlushFileBuffers(h_) ? FileError() : lastError();
  }

  FileError truncate(qint64 size) override {
    LARGE_INTEGER at{};
    at.QuadPart = size;
    // SetEndOfFile() cuts at the current file pointer, so the move must come first and must have
    // succeeded.
    if (!::SetFilePointerEx(h_, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(h_)) return lastError();
    return ::FlushFileBuffers(h_) ? FileError() : lastError();
  }

 private:
  HANDLE h_;
};

}  // namespace

std::unique_ptr<JournalFile> JournalFile::open(const QString& path, bool create, FileError& error) {
  // A reparse point (a symbolic link) at the name is opened as itself and then refused.
  const HANDLE h = ::CreateFileW(wide(path), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  // Others may read while this handle is open, but another open for writing fails and ends up
  // here.
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    // A missing file and a missing folder have separate codes, and both mean there is no journal.
    // With `create` set, a missing folder is an error, because OPEN_ALWAYS makes only the file.
    if (!create && (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)) return nullptr;
    error = FileError::fromSystem(int(code));
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    error = FileError::plain(QStringLiteral("It is not a regular file."));
    ::CloseHandle(h);
    return nullptr;
  }
  // From here the object owns the handle; the refusal above has to close it itself.
  return std::make_unique<WindowsJournalFile>(h);
}
