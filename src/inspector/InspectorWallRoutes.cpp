// The inspector's routes of the wall drawing and the page.

#include "device/CurrentDevice.h"
#include "device/CDeviceBase.h"
#include "inspector/Inspector.h"
#include "inspector/InspectorWall.h"

// Both handlers capture nothing and build their answer anew for each GET. The drawing asks for the
// current device inside its handler, so a device that appears after the routes were added is found
// by the next request.
void addWallRoutes(CInspector& server)
{
    server.addRoute({"/wall.svg", {"GET"}, 0, [](const inspector::Request&) {
                         inspector::Response r;
                         CDeviceBase* device = currentDevice();
                         // The pointer is dereferenced for readWall below, so a missing device has
                         // to be answered before that; this answer is plain text with a 503, not
                         // an empty drawing.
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
    // The root alone: other paths no route takes stay 404 for every method.
    server.addRoute({"/", {"GET"}, 0, [](const inspector::Request&) {
                         inspector::Response r;
                         r.contentType = "text/html; charset=utf-8";
                         r.body = inspector::pageHtml();
                         return r;
                     }});
}
