// The inspector's page: its files (src/inspector/page/), embedded at build
// time, by the paths they are served at.

#include "inspector/InspectorWall.h"
#include "inspector/PageBytes.h"

namespace inspector {

const std::vector<PageFile>& pageFiles()
{
    static const std::vector<PageFile> kFiles = {
        {"/", "text/html; charset=utf-8", page::indexHtml},
        {"/page.css", "text/css; charset=utf-8", page::pageCss},
        {"/page.js", "text/javascript; charset=utf-8", page::pageJs},
    };
    return kFiles;
}

}  // namespace inspector
