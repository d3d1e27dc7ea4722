#include "device/COSCM.h"
#include "device/StoreIfChanged.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <tuple>

bool SSeamMask::operator<(const SSeamMask& o) const
{
    return std::tie(id, iRcvPort, iRcvIndex, x, y, width, height, iReserved1, iReserved2, bOrientation, bSide,
                    bBothSides, bStartCross, bEndCross, bMeetOtherEnd, bMeetOtherStart) <
           std::tie(o.id, o.iRcvPort, o.iRcvIndex, o.x, o.y, o.width, o.height, o.iReserved1, o.iReserved2,
                    o.bOrientation, o.bSide, o.bBothSides, o.bStartCross, o.bEndCross, o.bMeetOtherEnd,
                    o.bMeetOtherStart);
}

bool SSeamMask::operator==(const SSeamMask& o) const { return !(*this < o) && !(o < *this); }

bool SSeamMask::SamePosition(const SSeamMask& o) const
{
    return iRcvPort == o.iRcvPort && iRcvIndex == o.iRcvIndex && x == o.x && y == o.y && width == o.width &&
           height == o.height && bOrientation == o.bOrientation && bBothSides == o.bBothSides;
}

namespace {

// Cell count of a seam's rectangle; 0 when the product does not fit.
int CellCount(const SSeamMask& m)
{
    const int64_t n = static_cast<int64_t>(m.width) * m.height;
    if (n <= 0 || n > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int>(n);
}

bool Meets(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    return std::llabs(ax - bx) <= 2 && std::llabs(ay - by) <= 2;
}

double Limit(double v, double lo, double hi)
{
    return std::max(std::min(hi, v), lo);
}

// One cell of a seam line and the ramp factor of a falling (1) or rising (2)
// adjustment at it; factor 1 for any other seam type.
struct SLineCell {
    int cell;
    double factor;
    double k = 1.0;     // ramp step, with divisor 0 for a plain factor
    int divisor = 0;

    // k x pct / divisor x 255, left to right, or factor x pct x 255.
    double PercentAddend(double pct) const { return divisor ? k * pct / divisor * 255 : factor * pct * 255; }
};

std::vector<SLineCell> LineCells(const SSeamMask& m, int n, ESeamType type)
{
    std::vector<SLineCell> cells;
    const int half = n / 2;
    const int quarter = n / 4;
    const bool ramp = type == 1 || type == 2;
    const bool falling = type == 1;
    // A ramp over no divisor is taken as a uniform adjustment.
    auto step = [&](double k, int divisor) {
        if (!ramp || divisor == 0)
            return SLineCell{0, 1.0};
        return SLineCell{0, k / divisor, k, divisor};
    };
    auto add = [&](int cell, SLineCell c) {
        c.cell = cell;
        cells.push_back(c);
    };
    if (!m.bBothSides) {
        if (!m.bOrientation && !m.bSide) {
            for (int i = half; i < n; ++i)
                add(i, step(falling ? n - i : i - half, half));
        } else if (!m.bOrientation) {
            for (int i = 0; i < half; ++i)
                add(i, step(falling ? half - i : i, half));
        } else {
            for (int j = 0; j < half; ++j)
                add(m.bSide ? 2 * j : 2 * j + 1, step(falling ? half - j : j, half));
        }
    } else if (!m.bOrientation) {
        for (int i = quarter; i < n - quarter; ++i) {
            const double k = falling ? (i > half ? n - quarter : half) - i : i - (i > half ? half : quarter);
            add(i, step(k, quarter));
        }
    } else {
        for (int i = 0; i < n; ++i) {
            if (i % 4 != 1 && i % 4 != 2)
                continue;
            double f = 1.0;
            if (ramp && half != 0)
                f = static_cast<double>(static_cast<float>(falling ? n - i : i) * 0.5f / static_cast<float>(half));
            add(i, SLineCell{0, f});
        }
    }
    return cells;
}

// Cells at the seam's crossings that take the uniform adjustment.
std::vector<int> CrossCells(const SSeamMask& m, int n)
{
    std::vector<int> cells;
    const int half = n / 2;
    const int quarter = n / 4;
    if (!m.bBothSides) {
        if (!m.bOrientation && !m.bSide) {
            if (m.bStartCross && n >= 3) cells.push_back(0);
            if (m.bEndCross && n >= 6) cells.push_back(half - 1);
        } else if (!m.bOrientation) {
            if (m.bStartCross && n >= half + 2) cells.push_back(half);
            if (m.bEndCross && n >= 3) cells.push_back(n - 1);
        } else if (!m.bSide) {
            if (m.bStartCross && n >= 3) cells.push_back(0);
            if (m.bEndCross && n >= 3) cells.push_back(n - 2);
        } else {
            if (m.bStartCross && n >= 4) cells.push_back(1);
            if (m.bEndCross && n >= 4) cells.push_back(n - 1);
        }
    } else if (!m.bOrientation) {
        if (m.bStartCross && m.bMeetOtherEnd) cells.push_back(0);
        if (m.bStartCross && m.bMeetOtherStart) cells.push_back(3 * quarter);
        if (m.bEndCross && m.bMeetOtherEnd) cells.push_back(quarter - 1);
        if (m.bEndCross && m.bMeetOtherStart) cells.push_back(n - 1);
    } else {
        if (m.bStartCross && m.bMeetOtherEnd) cells.push_back(0);
        if (m.bStartCross && m.bMeetOtherStart) cells.push_back(3);
        if (m.bEndCross && m.bMeetOtherEnd) cells.push_back(n - 4);
        if (m.bEndCross && m.bMeetOtherStart) cells.push_back(n - 1);
    }
    std::erase_if(cells, [n](int c) { return c < 0 || c >= n; });
    return cells;
}

}  // namespace

COSCM::COSCM() : m_lock("") {}

COSCM::~COSCM()
{
    ClearSeam();
}

void COSCM::SetDefault()
{
    CWriteLocker lock(&m_lock);
    m_bEnterOSCM = false;
    m_eCaliMode = 0;
    m_eScreenShowMode = 0;
}

bool COSCM::IsEnterOSCM()
{
    CReadLocker lock(&m_lock);
    return m_bEnterOSCM;
}

bool COSCM::SetEnterOSCM(bool enter)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_bEnterOSCM, enter);
}

ERcvCaliMode COSCM::GetGlobalCalibration()
{
    CReadLocker lock(&m_lock);
    return m_eCaliMode;
}

bool COSCM::SetGlobalCalibration(ERcvCaliMode mode)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_eCaliMode, mode);
}

EScreenShowMode COSCM::GetScreenShowMode()
{
    CReadLocker lock(&m_lock);
    return m_eScreenShowMode;
}

bool COSCM::SetScreenShowMode(EScreenShowMode mode)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_eScreenShowMode, mode);
}

SSeamMask COSCM::CheckCrossPoint(bool deltas, SSeamMask mask)
{
    CReadLocker lock(&m_lock);
    return CheckCrossPointLocked(deltas, mask);
}

SSeamMask COSCM::CheckCrossPointLocked(bool deltas, SSeamMask m)
{
    std::vector<SSeamMask> keys;
    if (deltas) {
        for (const auto& [k, v] : m_mapDeltas)
            keys.push_back(k);
    } else {
        for (const auto& [k, v] : m_mapAreas)
            keys.push_back(k);
    }
    m.bStartCross = 0;
    m.bEndCross = 0;
    const bool sided = m.bSide || m.bBothSides;
    const bool unsided = !m.bSide || m.bBothSides;
    const int64_t mx = m.x, my = m.y;
    for (const auto& k : keys) {
        if (m.bStartCross && m.bEndCross && (!m.bBothSides || (m.bMeetOtherEnd && m.bMeetOtherStart)))
            break;
        if (static_cast<bool>(k.bOrientation) == static_cast<bool>(m.bOrientation) || k.iRcvPort != m.iRcvPort ||
            k.iRcvIndex != m.iRcvIndex)
            continue;
        const int64_t kx = k.x, ky = k.y;
        // Start and far end of m; start and far end of k.
        const int64_t mex = m.bOrientation ? mx : mx + m.width;
        const int64_t mey = m.bOrientation ? my + m.height : my;
        const int64_t kex = m.bOrientation ? kx + k.width : kx;
        const int64_t key = m.bOrientation ? ky : ky + k.height;
        uint8_t* cross = nullptr;
        uint8_t* meet = nullptr;
        if (Meets(mx, my, kx, ky) && sided) {
            cross = &m.bStartCross;
            meet = &m.bMeetOtherStart;
        } else if (Meets(mx, my, kex, key) && unsided) {
            cross = &m.bStartCross;
            meet = &m.bMeetOtherEnd;
        } else if (Meets(mex, mey, kx, ky) && sided) {
            cross = &m.bEndCross;
            meet = &m.bMeetOtherStart;
        } else if (Meets(mex, mey, kex, key) && unsided) {
            cross = &m.bEndCross;
            meet = &m.bMeetOtherEnd;
        }
        if (cross) {
            *cross = 1;
            if (m.bBothSides)
                *meet = 1;
        }
    }
    if (!m_mapAreas.empty())
        m.id = m_mapAreas.rbegin()->first.id + 1;
    return m;
}

void COSCM::RemoveSeamAreaLocked(const SSeamMask& mask)
{
    auto first = std::find_if(m_mapAreas.begin(), m_mapAreas.end(),
                              [&](const auto& entry) { return entry.first.SamePosition(mask); });
    if (first == m_mapAreas.end())
        return;
    first->second.vecData.clear();
    first->second.vecData.shrink_to_fit();
    m_mapAreas.erase(mask);
}

bool COSCM::AddSeamArea(SSeamData data)
{
    // Removal and addition under one write lock.
    CWriteLocker lock(&m_lock);
    RemoveSeamAreaLocked(data.mask);
    data.mask = CheckCrossPointLocked(false, data.mask);
    const SSeamMask key = data.mask;
    m_mapAreas[key] = std::move(data);
    return true;
}

bool COSCM::RemoveSeamArea(SSeamMask mask)
{
    CWriteLocker lock(&m_lock);
    RemoveSeamAreaLocked(mask);
    return true;
}

bool COSCM::ClearSeam()
{
    CWriteLocker lock(&m_lock);
    m_mapAreas.clear();
    return true;
}

bool COSCM::GetAllSeam(std::map<SSeamMask, SSeamData>& seams)
{
    CReadLocker lock(&m_lock);
    seams = m_mapAreas;
    return true;
}

bool COSCM::GetAllSeam(std::vector<SSeamData>& seams)
{
    CReadLocker lock(&m_lock);
    for (auto it = m_mapAreas.begin(); it != m_mapAreas.end(); ++it) {
        auto next = std::next(it);
        // Keys are ordered by id first: keep the last of each id.
        if (next != m_mapAreas.end() && next->first.id == it->first.id)
            continue;
        seams.push_back(it->second);
    }
    return true;
}

bool COSCM::SetSeamDataPercent(ESeamType type, double percent)
{
    CWriteLocker lock(&m_lock);
    for (auto& [key, area] : m_mapAreas) {
        const int n = CellCount(area.mask);
        if (!area.HasData() || n == 0 || area.vecData.size() < static_cast<size_t>(n))
            continue;
        std::vector<double>& c = area.vecData;
        for (const auto& line : LineCells(area.mask, n, type))
            c[line.cell] = Limit(c[line.cell] + line.PercentAddend(percent), 0, 254);
        for (int cell : CrossCells(area.mask, n))
            c[cell] = Limit(c[cell] + percent * 255, 0, 254);
    }
    return true;
}

bool COSCM::SetSeamDataValue(ESeamType, int value)
{
    CWriteLocker lock(&m_lock);
    for (auto& [key, area] : m_mapAreas) {
        const size_t n = static_cast<size_t>(CellCount(area.mask));
        for (size_t i = 0; i < n && i < area.vecData.size(); ++i)
            area.vecData[i] = static_cast<double>(value);
    }
    for (auto& [key, delta] : m_mapDeltas) {
        for (auto& p : delta.vecPoints)
            p.delta = static_cast<double>(value);
    }
    return true;
}

bool COSCM::SetSeamDataValue(SSeamMask mask, int value)
{
    CWriteLocker lock(&m_lock);
    auto it = m_mapDeltas.find(mask);
    if (it != m_mapDeltas.end()) {
        for (auto& p : it->second.vecPoints)
            p.delta = static_cast<double>(value);
    }
    return true;
}

bool COSCM::AddSeamDelta(SSeamDeltaData data)
{
    CWriteLocker lock(&m_lock);
    RemoveSeamAreaLocked(data.mask);
    const int n = CellCount(data.mask);
    if (n > 0) {
        data.vecPoints.resize(data.vecPoints.size() + static_cast<size_t>(n), SSeamPoint{0, 0.0});
    }
    if (n >= 11) {
        const int h = n / 2, q = n / 4;
        std::vector<int> two, one;
        const SSeamMask& m = data.mask;
        if (!m.bOrientation && !m.bBothSides && !m.bSide) {
            two = {h, n - 1}; one = {h + 1, n - 2};
        } else if (!m.bOrientation && !m.bBothSides) {
            two = {0, h - 1}; one = {1, h - 2};
        } else if (!m.bOrientation) {
            two = {q, h - 1, h, n - q - 1}; one = {q + 1, h - 2, h + 1, n - q - 2};
        } else if (!m.bBothSides && !m.bSide) {
            two = {1, n - 1}; one = {3, n - 3};
        } else if (!m.bBothSides) {
            two = {0, n - 2}; one = {2, n - 4};
        } else {
            two = {1, 2, n - 3, n - 2}; one = {5, 6, n - 7, n - 6};
        }
        for (int i : two)
            data.vecPoints[static_cast<size_t>(i)].type = 2;
        for (int i : one)
            data.vecPoints[static_cast<size_t>(i)].type = 1;
    }
    const SSeamMask key = data.mask;
    m_mapDeltas[key] = std::move(data);
    return true;
}

bool COSCM::RemoveSeamDelta(SSeamMask mask)
{
    CWriteLocker lock(&m_lock);
    const bool positioned = std::any_of(m_mapAreas.begin(), m_mapAreas.end(),
                                        [&](const auto& entry) { return entry.first.SamePosition(mask); });
    if (positioned)
        m_mapDeltas.erase(mask);
    return true;
}

bool COSCM::ClearSeamDelta()
{
    CWriteLocker lock(&m_lock);
    m_mapDeltas.clear();
    return true;
}

bool COSCM::GetAllSeamDelta(std::map<SSeamMask, SSeamDeltaData>& deltas)
{
    CReadLocker lock(&m_lock);
    deltas = m_mapDeltas;
    return true;
}

bool COSCM::SetSeamDataDelta(ESeamType type, double offset)
{
    CWriteLocker lock(&m_lock);
    for (auto& [key, delta] : m_mapDeltas) {
        const int n = CellCount(delta.mask);
        if (n == 0 || delta.vecPoints.size() != static_cast<size_t>(n))
            continue;
        std::vector<SSeamPoint> points = delta.vecPoints;
        for (const auto& line : LineCells(delta.mask, n, type))
            points[line.cell].delta += CalcOffsetValue(line.factor, offset);
        delta.vecPoints.swap(points);
    }
    return true;
}

double COSCM::CalcValue(double base, double percent)
{
    const double v = base + percent * 255;
    if (std::isnan(v))
        return 0;
    return Limit(v, 0, 254);
}

double COSCM::CalcOffsetValue(double a, double b)
{
    const double v = a * b + a * b;
    if (std::isnan(v))
        return -127;
    return Limit(v, -127, 127);
}
