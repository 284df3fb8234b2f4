/*
 * Converts text between UTF-8 and UTF-16 on Windows, asking the system first for the length and
 * then for the text.
 */
#include "app/batch/system/wide_names.h"

#ifdef _WIN32

#include <windows.h>

namespace batch {

std::wstring wideText(const std::string& utf8) {
  // MultiByteToWideChar fails on a length of zero, so empty text returns early.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return wide;
}

std::string utf8Text(const wchar_t* wide) {
  // With length -1 the count includes the terminator: "ab" gives 3, cut to 2 below.
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(n - 1));
  return utf8;
}

Utf8Arguments::Utf8Arguments(int argc, wchar_t** wideArgv) {
  for (int i = 0; i < argc; ++i) arguments_.push_back(utf8Text(wideArgv[i]));
  // Pointers are taken only once arguments_ is full, since a growing vector may move its strings.
  for (std::string& argument : arguments_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
}

}  // namespace batch

#endif
