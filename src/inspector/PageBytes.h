#pragma once

#include <string_view>

// The page's files as the build embedded them (src/inspector/page/).
namespace inspector::page {
extern const std::string_view indexHtml;
extern const std::string_view pageCss;
extern const std::string_view pageJs;
}  // namespace inspector::page
