/*
 * Wraps POSIX open, read, write, fsync and rename into whole-file helpers that report failure as
 * an errno, a message string or an Exception carrying the path and strerror text. WriteAllBytes is
 * the write loop under WriteBytesToFile, and through it under TryCreateFile and AppendLine.
 * WriteOneLine replaces a file through a temporary sibling and a rename. ReadFileBytes returns raw
 * bytes, and ReadAllText rebuilds them with each line ended by "\r\n". The path helpers split on
 * the last '/' only.
 */
#include "base/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/Exception.h"

namespace velmora {

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

int WriteAllBytes(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // An interrupted write wrote nothing, so the same bytes are tried again; any other error
      // stops the loop with its errno.
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

int WriteBytesToFile(const std::string& path, int flags, std::string_view bytes, bool sync) {
  int fd = ::open(path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int err = WriteAllBytes(fd, bytes);
  if (err == 0 && sync && ::fsync(fd) != 0) err = errno;
  // Once the file is open, close runs in every case. Its error is kept only when the write and
  // fsync succeeded, so the first failure is the one returned.
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

std::string TryCreateFile(const std::string& path) {
  int err = WriteBytesToFile(path, O_CREAT | O_TRUNC, "\r\n");
  if (err == 0) return {};
  return "Cannot create " + Quoted(path) + ": " + std::strerror(err);
}

void AppendLine(const std::string& path, const std::string& text) {
  int err = WriteBytesToFile(path, O_CREAT | O_APPEND, text + "\r\n");
  if (err != 0) throw Exception("Cannot write " + Quoted(path) + ": " + std::strerror(err));
}

void WriteOneLine(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp-XXXXXX";
  // mkstemp creates the temporary file in the target's folder, so the rename below stays within
  // one file system and swaps the file in one step.
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) throw Exception("Cannot write " + Quoted(path) + ": " + std::strerror(errno));
  struct stat st {};
  mode_t mode = 0644;
  // mkstemp makes the file 0600. An existing target's permission bits are copied; a new file gets
  // 0644 less the umask, which can only be read by setting it and then setting it back.
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  int err = ::fchmod(fd, mode) != 0 ? errno : 0;
  if (err == 0) err = WriteAllBytes(fd, text + "\r\n");
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    throw Exception("Cannot write " + Quoted(path) + ": " + std::strerror(err));
  }
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw Exception("Cannot read " + Quoted(path) + ": " + std::strerror(errno));
  }
  std::string content;
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      throw Exception("Cannot read " + Quoted(path) + ": " + std::strerror(err));
    }
    if (n == 0) break;
    content.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

std::string ReadAllText(const std::string& path) {
  std::optional<std::string> bytes = ReadFileBytes(path);
  // Unlike ReadFileBytes, this treats a missing file as an error and reports it with the ENOENT
  // text.
  if (!bytes) throw Exception("Cannot read " + Quoted(path) + ": " + std::strerror(ENOENT));
  const std::string& content = *bytes;
  std::string out;
  out.reserve(content.size() + content.size() / 16);
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t nl = content.find('\n', pos);
    std::size_t end = nl == std::string::npos ? content.size() : nl;
    // A '\r' right before '\n' is dropped, so "a\nb\r\nc" becomes "a\r\nb\r\nc\r\n". A final "\n"
    // adds no empty line, and an empty file gives an empty string.
    std::size_t lineEnd = (end > pos && content[end - 1] == '\r') ? end - 1 : end;
    out.append(content, pos, lineEnd - pos);
    out.append("\r\n");
    pos = nl == std::string::npos ? content.size() : nl + 1;
  }
  return out;
}

std::string ExtractFileName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFilePath(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileExt(const std::string& path) {
  std::string name = ExtractFileName(path);
  std::size_t dot = name.rfind('.');
  // A leading dot is not an extension: ".profile" gives "", while "a.b.txt" gives ".txt".
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot);
}

std::string FileBaseName(const std::string& path) {
  // Only the last extension goes: cutting the first occurrence of the
  // extension text would turn "a.txt.bak.txt" into "a.bak.txt".
  std::string name = ExtractFileName(path);
  std::string ext = ExtractFileExt(name);
  return name.substr(0, name.size() - ext.size());
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, and a folder or other non-regular file gives false.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace velmora
