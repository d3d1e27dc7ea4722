// Curve tables of the colour curves: a Bezier line through the control
// points, sampled per input code and written as signed fixed-point words.
#include <algorithm>
#include <cmath>

#include "device/CColorCurves.h"

namespace {

// Run points beyond this magnitude cannot be stepped pixel by pixel.
constexpr float kMaxRunCoordinate = 4194304.0f;  // 2^22

bool Near(SPointF a, SPointF b, float tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

bool InBounds(float v, float bound)
{
    return std::isfinite(v) && std::fabs(v) <= bound;
}

// Forward scan to the first point within half a pixel of x.
bool ScanLine(const SCurvePoints& line, float x, size_t& index)
{
    while (index < line.size() && !(std::fabs(x - line[index].x) < 0.5f))
        ++index;
    return index < line.size();
}

}  // namespace

bool CColorCurves::IsSamePoint(SPointF a, SPointF b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f;
}

bool CColorCurves::IsAdjcentPoint(SPointF a, SPointF b)
{
    return !IsSamePoint(a, b) && Near(a, b, 1.00001f);
}

void CColorCurves::SmoothCurve(const SCurvePoints& in, SCurvePoints& out)
{
    if (in.size() < 3)
        return;
    for (size_t i = 2;; i += 2) {
        if (!IsAdjcentPoint(in[i - 2], in[i]))
            out.push_back(in[i - 1]);
        out.push_back(in[i]);
        if (i >= in.size() - 2)
            break;
    }
}

uint32_t CColorCurves::SetFloatToDWord(float value, unsigned char integerBits, unsigned char fractionBits,
                                       unsigned char)
{
    if (!std::isfinite(value) || integerBits + fractionBits > 30)
        return 0;
    double magnitude = std::ldexp(std::fabs(double(value)), fractionBits);
    magnitude = std::min(magnitude, 4503599627370496.0);  // 2^52: masked below anyway
    const uint64_t q = uint64_t(std::llround(magnitude));
    const uint64_t fractionMask = (uint64_t(1) << fractionBits) - 1;
    const uint64_t integerMask = (uint64_t(1) << integerBits) - 1;
    const uint32_t m = uint32_t((((q >> fractionBits) & integerMask) << fractionBits) | (q & fractionMask));
    if (value >= 0.0f || m == 0)
        return m;
    return (uint32_t(1) << (integerBits + fractionBits + 1)) - m;
}

bool CColorCurves::ReferenceRect(SDRect& rect) const
{
    if (m_referencePosition.size() != 2)
        return false;
    const SPointF first = m_referencePosition[0];
    const SPointF second = m_referencePosition[1];
    for (float v : {first.x, first.y, second.x, second.y}) {
        if (!InBounds(v, kMaxCoordinate))
            return false;
    }
    const float width = std::trunc(second.x - first.x);
    const float height = std::trunc(first.y - second.y);
    if (width < 1.0f || height < 1.0f || width > float(kMaxBoxSize) || height > float(kMaxBoxSize))
        return false;
    rect.x = int32_t(std::trunc(first.x));
    rect.y = int32_t(std::trunc(second.y));
    rect.width = int32_t(width);
    rect.height = int32_t(height);
    return true;
}

bool CColorCurves::NormalizePt(SCurvePoints& points, const SDRect& rect)
{
    const float width = float(rect.width);
    const float height = float(rect.height);
    const float x0 = float(rect.x);
    const float y0 = float(rect.y);
    for (SPointF& p : points) {
        if (std::isnan(p.x) || std::isnan(p.y))
            return false;
        p.x = std::clamp(p.x * width + x0, -kMaxCoordinate, kMaxCoordinate);
        p.y = std::clamp(p.y * height + y0, -kMaxCoordinate, kMaxCoordinate);
        if (std::isnan(p.x) || std::isnan(p.y))  // inf times zero
            return false;
    }
    return true;
}

bool CColorCurves::GetLinePoint(SPointF a, SPointF b, SCurvePoints& out)
{
    // NaN ends take no steps; infinite or huge ones cannot be stepped.
    for (float v : {a.x, a.y, b.x, b.y}) {
        if (!std::isnan(v) && !InBounds(v, kMaxRunCoordinate))
            return false;
    }
    const bool alongX = std::fabs(a.x - b.x) > std::fabs(a.y - b.y);
    const float span = alongX ? std::fabs(a.x - b.x) : std::fabs(a.y - b.y);
    if (out.size() + 2 + (std::isnan(span) ? 0 : size_t(span)) > kMaxLinePoints)
        return false;
    out.push_back(a);
    if (Near(a, b, 1e-5f))
        return true;
    if (alongX) {
        const float slope = (a.y - b.y) / (a.x - b.x);
        if (a.x < b.x) {
            for (float x = a.x + 1.0f; x < b.x; x += 1.0f)
                out.push_back(SPointF{x, a.y + (x - a.x) * slope});
        } else {
            for (float x = a.x - 1.0f; x > b.x; x -= 1.0f)
                out.push_back(SPointF{x, a.y + (x - a.x) * slope});
        }
    } else {
        const float slope = (a.x - b.x) / (a.y - b.y);
        if (a.y < b.y) {
            for (float y = a.y + 1.0f; y < b.y; y += 1.0f)
                out.push_back(SPointF{a.x + (y - a.y) * slope, y});
        } else {
            for (float y = a.y - 1.0f; y > b.y; y -= 1.0f)
                out.push_back(SPointF{a.x + (y - a.y) * slope, y});
        }
    }
    out.push_back(b);
    return true;
}

bool CColorCurves::GetBesizerLine(SPointF p0, SPointF c1, SPointF c2, SPointF p3, SCurvePoints& out)
{
    SPointF previous = p0;
    float t = 0.0f;
    while (t < 1.00001f) {
        const double s = t;
        const double u = 1.0 - s;
        const double k0 = u * u * u;
        const double k1 = 3.0 * s * u * u;
        const double k2 = 3.0 * s * s * u;
        const double k3 = s * s * s;
        const SPointF b{float(k0 * p0.x + k1 * c1.x + k2 * c2.x + k3 * p3.x),
                        float(k0 * p0.y + k1 * c1.y + k2 * c2.y + k3 * p3.y)};
        if (Near(b, p3, 1e-5f))
            return GetLinePoint(previous, p3, out);
        if (!Near(b, previous, 1e-5f)) {
            if (Near(b, previous, 1.00001f)) {
                if (out.size() >= kMaxLinePoints)
                    return false;
                out.push_back(b);
            } else if (!GetLinePoint(previous, b, out)) {
                return false;
            }
            previous = b;
        }
        t = float(double(t) + 0.01);
    }
    return true;
}

void CColorCurves::GetControlPoint(SPointF p0, SPointF p1, SPointF p2, SCurvePoints& out, int mode,
                                   const SDRect& rect)
{
    auto length = [](SPointF a, SPointF b) {
        const double dx = a.x - b.x;
        const double dy = a.y - b.y;
        return std::sqrt(dx * dx + dy * dy);
    };
    const double l01 = length(p1, p0);
    const double l12 = length(p2, p1);
    float a = 0.0f;
    float b = 0.0f;
    if (l01 + l12 > 0.01) {
        b = float(0.5 * l01 / (l01 + l12));
        a = float(0.5 * l12 / (l01 + l12));
    }
    SPointF c1{p1.x - b * (p2.x - p0.x), p1.y - b * (p2.y - p0.y)};
    SPointF c2{p1.x + a * (p2.x - p0.x), p1.y + a * (p2.y - p0.y)};

    if (mode == 1) {
        if (std::fabs(p1.y - p2.y) < 2.0f || std::fabs(p1.y - p0.y) < 2.0f) {
            c1.y = p1.y;
            c2.y = p1.y;
        }
        const float twoThirds = 2.0f / 3.0f;
        if (std::fabs(c1.x - p1.x) > twoThirds * std::fabs(p1.x - p0.x)) {
            c1.x = p1.x - twoThirds * std::fabs(p1.x - p0.x);
            c1.y = p1.y - std::fabs(p1.x - c1.x) * (c2.y - p1.y) / (c2.x - p1.x);
        }
        if (std::fabs(p1.x - c2.x) > twoThirds * std::fabs(p2.x - p1.x)) {
            c2.x = p1.x + twoThirds * std::fabs(p2.x - p1.x);
            c2.y = p1.y + std::fabs(p1.x - c2.x) * (c1.y - p1.y) / (c1.x - p1.x);
        }
    }

    const float left = float(rect.x);
    const float right = float(rect.x + rect.width);
    const float top = float(rect.y);
    const float bottom = float(rect.y + rect.height);
    auto squared = [](SPointF c, SPointF p) {
        const double dx = c.x - p.x;
        const double dy = c.y - p.y;
        return dx * dx + dy * dy;
    };
    // The moved coordinate keeps its side of p1.
    auto side = [](float c, float p, float h) { return c < p ? p - h : (c > p ? p + h : p); };
    if (c1.x < left) {
        const float h = float(std::sqrt(squared(c1, p1) - double(left - p1.x) * double(left - p1.x)));
        c1.y = side(c1.y, p1.y, h);
        c1.x = left;
        c2.x = p1.x + std::fabs(p1.y - c2.y) * std::fabs((left - p1.x) / (c1.y - p1.y));
    }
    if (c2.x > right) {
        const float h = float(std::sqrt(squared(c2, p1) - double(right - p1.x) * double(right - p1.x)));
        c2.y = side(c2.y, p1.y, h);
        c2.x = right;
        c1.x = p1.x - std::fabs(p1.y - c1.y) * std::fabs((right - p1.x) / (c2.y - p1.y));
    }
    if (c1.y < top) {
        const float w = float(std::sqrt(squared(c1, p1) - double(top - p1.y) * double(top - p1.y)));
        c1.x = p1.x - w;
        c1.y = top;
        c2.y = p1.y + std::fabs(p1.x - c2.x) * std::fabs((top - p1.y) / (c1.x - p1.x));
    }
    if (c2.y < top) {
        const float w = float(std::sqrt(squared(c2, p1) - double(top - p1.y) * double(top - p1.y)));
        c2.x = p1.x + w;
        c2.y = top;
        c1.y = p1.y + std::fabs(p1.x - c1.x) * std::fabs((top - p1.y) / (c2.x - p1.x));
    }
    if (c1.y > bottom) {
        const float w = float(std::sqrt(squared(c1, p1) - double(bottom - p1.y) * double(bottom - p1.y)));
        c1.x = p1.x - w;
        c1.y = bottom;
        c2.y = p1.y - std::fabs(p1.x - c2.x) * std::fabs((bottom - p1.y) / (c1.x - p1.x));
    }
    if (c2.y > bottom) {
        const float w = float(std::sqrt(squared(c2, p1) - double(bottom - p1.y) * double(bottom - p1.y)));
        c2.x = p1.x + w;
        c2.y = bottom;
        c1.y = p1.y - std::fabs(p1.x - c1.x) * std::fabs((bottom - p1.y) / (c2.x - p1.x));
    }

    if (mode == 1) {
        out.push_back(c1);
        out.push_back(c2);
    } else if (mode == 0) {
        out.push_back(c2);
    } else {
        out.push_back(c1);
    }
}

bool CColorCurves::CalcCurveLine(const SCurvePoints& points, const SDRect& rect, SCurvePoints& control,
                                 SCurvePoints& line)
{
    control.clear();
    line.clear();
    if (points.empty())
        return true;
    control.push_back(points.front());
    if (points.size() == 1)
        return true;
    for (size_t i = 1; i + 1 < points.size(); ++i)
        GetControlPoint(points[i - 1], points[i], points[i + 1], control, 1, rect);
    control.push_back(points.back());
    for (size_t j = 1; j < points.size(); ++j) {
        if (!GetBesizerLine(points[j - 1], control[2 * j - 2], control[2 * j - 1], points[j], line))
            return false;
    }
    return true;
}

std::vector<uint32_t> CColorCurves::CalcCurveTable(ECurvesType type, ENetworkBitDepth depth)
{
    CReadLocker locker(&m_lock);
    SDRect rect;
    if (!IsValidType(type) || !ReferenceRect(rect))
        return {};
    SCurvePoints points = m_curves[type];
    if (!NormalizePt(points, rect))
        return {};
    SCurvePoints control;
    SCurvePoints line;
    if (!CalcCurveLine(points, rect, control, line) || line.size() < 3 || control.size() < 2)
        return {};

    int count = 256;
    float limit = 8191.0f;
    unsigned char integerBits = 13;
    unsigned char depthBits = 8;
    bool known = true;
    switch (depth) {
    case ENetworkBitDepth_8Bit:
        break;
    case ENetworkBitDepth_10Bit:
        count = 1024;
        limit = 32767.0f;
        integerBits = 15;
        depthBits = 10;
        break;
    case ENetworkBitDepth_12Bit:
        count = 4096;
        limit = 131071.0f;
        integerBits = 17;
        depthBits = 12;
        break;
    default:
        known = false;
        break;
    }

    const float width = float(rect.width);
    const float step = width / float(count - 1);
    const SPointF first = line.front();
    const SPointF last = line.back();
    const SPointF startControl = control.front();
    const SPointF endControl = control[control.size() - 2];
    const float startSlope = (first.y - startControl.y) / (first.x - startControl.x);
    const float endSlope = (last.y - endControl.y) / (last.x - endControl.x);
    const float scale = float(count - 9) / float(rect.height);
    const float x0 = float(rect.x);
    const float rightEdge = x0 + width;

    std::vector<uint32_t> table(size_t(count), 0);
    size_t curveIndex = 0;
    size_t referenceIndex = 0;
    for (int i = 0; i < count; ++i) {
        const float x = std::min(x0 + float(i) * step, rightEdge);
        float c = 0.0f;
        if (x < first.x)
            c = first.y + (x - first.x) * startSlope;
        else if (x > last.x)
            c = last.y + (x - last.x) * endSlope;
        else if (ScanLine(line, x, curveIndex))
            c = line[curveIndex].y;
        if (!ScanLine(m_referenceLine, x, referenceIndex))
            return {};
        const float r = m_referenceLine[referenceIndex].y;
        const float v = std::clamp((r - c) * scale, -limit, limit);
        if (known)
            table[size_t(i)] = SetFloatToDWord(v, integerBits, 2, depthBits);
    }
    return table;
}
