// The inspector's routes of the wall drawing and the page.

#include "device/CurrentDevice.h"
#include "device/CDeviceBase.h"
#include "service/Inspector.h"
#include "service/InspectorWall.h"

namespace {

inspector::Response notFound()
{
    inspector::Response r;
    r.status = 404;
    r.contentType = "text/plain; charset=utf-8";
    r.body = "not found\n";
    return r;
}

}  // namespace

void addWallRoutes(CInspector& server)
{
    server.addRoute({"/wall.svg", {"GET"}, 0, [](const inspector::Request&) {
                         inspector::Response r;
                         CDeviceBase* device = currentDevice();
                         if (device == nullptr) {
                             r.status = 503;
                             r.contentType = "text/plain; charset=utf-8";
                             r.body = "no device model yet\n";
                             return r;
                         }
                         r.contentType = "image/svg+xml; charset=utf-8";
                         r.body = inspector::wallSvg(inspector::readWall(*device));
                         return r;
                     }});
    // "/" as a prefix reaches every path no other route takes: only "/" itself is the page.
    server.addRoute({"/", {"GET"}, 0, [](const inspector::Request& request) {
                         if (request.path != "/")
                             return notFound();
                         inspector::Response r;
                         r.contentType = "text/html; charset=utf-8";
                         r.body = inspector::pageHtml();
                         return r;
                     }});
}
