/*
 * Decides how the output file will be written, and ends the run through a usage error when it
 * cannot be or when it is also an input. checkOutput asks the system about the path, compares file
 * identities with the inputs already checked and with the points lists, and returns an
 * OutputTarget for the writer. Nothing is created or opened for writing here, so the answer
 * describes the moment of the check. Errors quote the name as the user gave it, even after links
 * have been followed.
 */
#include "app/batch/system/output_target.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "app/batch/core/quoted_text.h"
#include "app/batch/system/diagnostics.h"
#include "app/batch/system/standard_descriptors.h"
#include "app/batch/system/wide_names.h"

namespace batch {

namespace {

// Does not return, so the checks below can go on as if their condition had been met.
[[noreturn]] void refuse(const std::string& file, Text why) {
  usageError(Text(TextCode::CannotWrite, escapedText(file), std::move(why)));
}

[[noreturn]] void refuse(const std::string& file, int code) {
  refuse(file, systemErrorText(code));
}

// Catches a path such as "new/" that does not exist yet and so cannot be recognised as a folder by
// its attributes. The path must hold at least one character.
bool endsInSeparator(const std::string& path) {
#ifdef _WIN32
  return path.back() == '/' || path.back() == '\\';
#else
  return path.back() == '/';
#endif
}

// The descriptor the points list will be read from, when it is standard input.
int pointsDescriptor(const std::string& pointsFile) {
  // With -1 the identity comes out unknown, and an unknown identity equals nothing, so no match
  // can arise from it.
  if (pointsFile != "-" || standardInputWasClosed()) return -1;
  return 0;
}

#ifndef _WIN32

FileIdentity idOf(const struct stat& info) {
  return {true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// FILE with every symbolic link on its way followed: the file a rename must
// replace for the link to stay a link (the end may not exist yet).
std::string endOfLinks(const std::string& file) {
  std::string path = file;
  // Each round follows one link. The limit of 40 stops links that lead in a circle, which end as
  // ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    // Some links, such as those in /proc, report a size of 0, so 4096 bytes are allowed for them.
    // readlink adds no terminating null; the resize to its count gives the exact target.
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) refuse(file, errno);
    target.resize(static_cast<std::size_t>(n));
    // A relative target counts from the link's own folder: "/a/link" pointing to "../b/out"
    // becomes "/a/../b/out".
    path = target.front() == '/' ? target : folderOf(path) + "/" + target;
  }
  refuse(file, ELOOP);
}

#endif

// The input that FILE is, by identity; null when none.
const std::string* inputNamed(const FileIdentity& output, const std::vector<Input>& inputs,
                              const std::vector<std::string>& pointsFiles) {
  // As found when each was checked: a regular file is not open again before its turn.
  for (const Input& input : inputs)
    if (input.identity == output) return &input.name;
  // The points lists carry no stored identity, so each is looked up now: "-" through its
  // descriptor, any other by its path.
  for (const std::string& pointsFile : pointsFiles) {
    const int fd = pointsDescriptor(pointsFile);
    const FileIdentity points =
        pointsFile == "-" ? identityOfDescriptor(fd) : identityOfPath(pointsFile);
    if (points == output) return &pointsFile;
  }
  return nullptr;
}

void refuseAnInput(const std::string& file, const FileIdentity& output,
                   const std::vector<Input>& inputs, const std::vector<std::string>& pointsFiles) {
  if (const std::string* input = inputNamed(output, inputs, pointsFiles))
    refuse(file, Text(TextCode::ItIsTheInput, escapedText(*input)));
}

}  // namespace

std::string folderOf(const std::string& path) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.rfind('/');
#endif
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

#ifdef _WIN32

OutputTarget checkOutput(const std::string& file, const std::vector<Input>& inputs,
                         const std::vector<std::string>& pointsFiles) {
  OutputTarget target;
  target.path = file;
  const DWORD attributes = GetFileAttributesW(wideText(file).c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if ((exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) || endsInSeparator(file))
    refuse(file, EISDIR);
  const DWORD folder = GetFileAttributesW(wideText(folderOf(file)).c_str());
  if (folder == INVALID_FILE_ATTRIBUTES) refuse(file, ENOENT);
  if (!(folder & FILE_ATTRIBUTE_DIRECTORY)) refuse(file, ENOTDIR);
  // A file that does not exist yet cannot be one of the inputs.
  if (exists) refuseAnInput(file, identityOfPath(file), inputs, pointsFiles);
  return target;
}

#else

OutputTarget checkOutput(const std::string& file, const std::vector<Input>& inputs,
                         const std::vector<std::string>& pointsFiles) {
  OutputTarget target;
  struct stat info {};
  const bool exists = stat(file.c_str(), &info) == 0;
  // A missing FILE is fine, as it will be created; so is a link whose end is missing, since stat
  // follows links. Other errors, such as a folder that may not be searched, stop the run.
  if (!exists && errno != ENOENT) refuse(file, errno);
  if ((exists && S_ISDIR(info.st_mode)) || endsInSeparator(file)) refuse(file, EISDIR);
  // Comes before the standard output test, so that an input is refused even when standard output
  // is redirected to it. Only regular files are compared: one terminal may serve as both input and
  // output.
  if (exists && S_ISREG(info.st_mode)) refuseAnInput(file, idOf(info), inputs, pointsFiles);
  // Must come before the replacement below: renaming over this file would leave descriptor 1 on
  // the old one. The path stays empty here.
  if (exists && idOf(info) == identityOfDescriptor(STDOUT_FILENO)) {
    target.replace = false;
    target.standardOutput = true;
    return target;
  }
  if (exists && !S_ISREG(info.st_mode)) {
    target.replace = false;
    target.path = file;
    return target;
  }
  target.path = endOfLinks(file);
  // The folder at the end of the links is the one that matters, since the temporary is created and
  // renamed there.
  const std::string folder = folderOf(target.path);
  struct stat folderInfo {};
  if (stat(folder.c_str(), &folderInfo) != 0) refuse(file, errno);
  if (!S_ISDIR(folderInfo.st_mode)) refuse(file, ENOTDIR);
  // Creating and renaming need write and search permission on the folder, not on FILE, so a
  // read-only FILE passes.
  if (access(folder.c_str(), W_OK | X_OK) != 0) refuse(file, errno);
  return target;
}

#endif

}  // namespace batch
