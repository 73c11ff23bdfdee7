#pragma once
//! Small whole-file helpers. Lines written here end in "\r\n", the line end
//! of the program's log and bad-record files, so that lines written by these
//! helpers and by the log writers mix in one file.

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

//! Writes every byte to the open file descriptor, again after a short or an
//! interrupted write; 0, or the errno of the failure. The one write loop of
//! the program: a single write() may take only part of the bytes.
int WriteAllBytes(int fd, std::string_view bytes);
//! Opens path with flags | O_WRONLY | O_CLOEXEC (mode 0644 before the umask
//! when it is created), writes every byte, with sync flushes them to the
//! disk, and closes it; 0, or the errno of the first failure.
int WriteBytesToFile(const std::string& path, int flags, std::string_view bytes, bool sync = false);
//! Creates the file (an existing file is emptied) holding one empty line;
//! empty on success, else the reason ("Cannot create \"<path>\": ...").
std::string TryCreateFile(const std::string& path);
//! Appends text + "\r\n", creating the file when missing. Throws Exception
//! "Cannot write \"<path>\": <reason>".
void AppendLine(const std::string& path, const std::string& text);
//! Replaces the file's content with text + "\r\n" (written to a temporary
//! file and renamed over the old one, so a failure keeps the old content).
//! Throws Exception "Cannot write \"<path>\": <reason>".
void WriteOneLine(const std::string& path, const std::string& text);
//! The file's lines, each followed by "\r\n" (whatever line end the file
//! used). Throws Exception "Cannot read \"<path>\": <reason>".
std::string ReadAllText(const std::string& path);
//! The file's bytes as they are; std::nullopt when the file does not exist.
//! Throws Exception "Cannot read \"<path>\": <reason>" on any other failure.
std::optional<std::string> ReadFileBytes(const std::string& path);
//! The file name without folder and without its last extension
//! ("/a/b.txt.bak.txt" -> "b.txt.bak"; ".profile" -> ".profile").
std::string FileBaseName(const std::string& path);
//! The file name without folder.
std::string ExtractFileName(const std::string& path);
//! The folder of a path with its trailing "/" ("" when there is none).
std::string ExtractFilePath(const std::string& path);
//! The last extension with its dot (".txt"), or empty.
std::string ExtractFileExt(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace velmora
