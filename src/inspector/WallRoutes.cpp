// The inspector's routes of the wall drawing and the page.

#include <string>

#include "inspector/Inspector.h"
#include "inspector/StateRoutes.h"
#include "inspector/InspectorWall.h"

void addWallRoutes(CInspector& server, std::shared_ptr<inspector::CStateTracker> tracker)
{
    if (tracker == nullptr)
        tracker = std::make_shared<inspector::CStateTracker>();
    // The drawing of the read the state's current version shows.
    server.addRoute({"/wall.svg", {"GET"}, 0, [tracker](const inspector::Request&) {
                         inspector::Response r;
                         tracker->refresh();
                         const inspector::CStateTracker::Drawing drawing = tracker->drawing();
                         if (drawing.version == 0) {
                             r.status = 503;
                             r.contentType = "text/plain; charset=utf-8";
                             r.body = "no device model yet\n";
                             return r;
                         }
                         r.contentType = "image/svg+xml; charset=utf-8";
                         r.headers.emplace_back("X-State-Version", std::to_string(drawing.version));
                         r.body = drawing.svg;
                         return r;
                     }});
    // The root takes "/" alone: other paths no route takes stay 404.
    for (const inspector::PageFile& file : inspector::pageFiles()) {
        server.addRoute({file.path, {"GET"}, 0, [&file](const inspector::Request&) {
                             inspector::Response r;
                             r.contentType = file.contentType;
                             r.body = std::string(file.bytes);
                             return r;
                         }});
    }
}
