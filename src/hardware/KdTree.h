/*
 * Finds the stored point closest to a given one without comparing against the whole set. The
 * constructor copies the points into one vector, then make_tree reorders that vector around
 * medians, one axis per level, and links the nodes by pointers into it. A query goes down the side
 * the point lies on first and enters the other side only if a closer point could be there. Queries
 * keep their running best and visit count in the tree object itself, so two of them must not run
 * on one tree at the same time.
 */
#pragma once
// A k-d tree for nearest-point queries over a fixed set of points.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <vector>

// A point with `dimensions` coordinates.
template <typename coordinate_type, size_t dimensions>
class point {
public:
    point() = default;
    point(std::array<coordinate_type, dimensions> coords) : m_coords(coords) {}
    // A short list leaves the remaining coordinates 0, and surplus values are ignored: {5} in two
    // dimensions is (5, 0).
    point(std::initializer_list<coordinate_type> list)
    {
        size_t n = std::min(dimensions, list.size());
        std::copy_n(list.begin(), n, m_coords.begin());
    }

    coordinate_type get(size_t index) const { return m_coords[index]; }

    // Squared distance, summed in double. The differences are taken in a
    // wide integer so extreme coordinates cannot overflow.
    double distance(const point& other) const
    {
        double dist = 0;
        for (size_t i = 0; i < dimensions; ++i) {
            double d = difference(get(i), other.get(i));
            dist += d * d;
        }
        return dist;
    }

    bool operator==(const point& other) const = default;

    static double difference(coordinate_type a, coordinate_type b)
    {
        // For unsigned types the cast also keeps the sign: 0 - 1 gives -1 and does not wrap to a
        // huge value.
        if constexpr (std::is_integral_v<coordinate_type>) {
            return static_cast<double>(static_cast<int64_t>(a) - static_cast<int64_t>(b));
        } else {
            return static_cast<double>(a) - static_cast<double>(b);
        }
    }

private:
    std::array<coordinate_type, dimensions> m_coords{};
};

// Built once over copies of the points; each query walks the tree and keeps
// the first point met at the least squared distance.
template <typename coordinate_type, size_t dimensions>
class kdtree {
public:
    using point_type = point<coordinate_type, dimensions>;

    template <typename iterator>
    kdtree(iterator begin, iterator end)
    {
        // Single-pass iterators cannot be measured without using them up, so for those the vector
        // simply grows.
        if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                        typename std::iterator_traits<iterator>::iterator_category>) {
            m_nodes.reserve(static_cast<size_t>(std::distance(begin, end)));
        }
        for (iterator it = begin; it != end; ++it) {
            m_nodes.emplace_back(*it);
        }
        // Links are made only once all nodes are in place; growing the vector later would leave
        // them dangling.
        m_root = make_tree(0, m_nodes.size(), 0);
    }
    template <typename range>
    explicit kdtree(const range& points) : kdtree(std::begin(points), std::end(points))
    {
    }
    // Nodes point at one another inside m_nodes.
    kdtree(const kdtree&) = delete;
    // Declaring these also keeps the compiler from adding move operations.
    kdtree& operator=(const kdtree&) = delete;

    bool empty() const { return m_nodes.empty(); }
    size_t size() const { return m_nodes.size(); }
    // Nodes visited and squared distance found by the last query.
    uint64_t visited() const { return m_visited; }
    double distance() const { return m_bestDist; }

    // The result refers to a point inside the tree and is valid as long as the tree lives. An
    // empty tree throws.
    const point_type& nearest(const point_type& pt)
    {
        if (m_root == nullptr) {
            throw std::logic_error("tree is empty");
        }
        m_best = nullptr;
        m_bestDist = 0;
        m_visited = 0;
        nearest(m_root, pt, 0);
        return m_best->m_point;
    }

private:
    struct node {
        explicit node(const point_type& pt) : m_point(pt) {}
        coordinate_type get(size_t index) const { return m_point.get(index); }
        double distance(const point_type& pt) const { return m_point.distance(pt); }

        point_type m_point;
        node* m_left = nullptr;
        node* m_right = nullptr;
    };

    struct node_cmp {
        explicit node_cmp(size_t index) : m_index(index) {}
        bool operator()(const node& a, const node& b) const { return a.get(m_index) < b.get(m_index); }
        size_t m_index;
    };

    // Builds the half-open range [begin, end). For 0 to 5 the median is node 2, with 0 to 2 on the
    // left and 3 to 5 on the right. The recursive calls reorder only their own ranges, so node mid
    // stays put and its address can be handed out.
    node* make_tree(size_t begin, size_t end, size_t index)
    {
        if (end <= begin) {
            return nullptr;
        }
        size_t mid = begin + (end - begin) / 2;
        auto first = m_nodes.begin();
        std::nth_element(first + static_cast<std::ptrdiff_t>(begin), first + static_cast<std::ptrdiff_t>(mid),
                         first + static_cast<std::ptrdiff_t>(end), node_cmp(index));
        size_t next = (index + 1) % dimensions;
        m_nodes[mid].m_left = make_tree(begin, mid, next);
        m_nodes[mid].m_right = make_tree(mid + 1, end, next);
        return &m_nodes[mid];
    }

    void nearest(node* root, const point_type& pt, size_t index)
    {
        if (root == nullptr) {
            return;
        }
        ++m_visited;
        double d = root->distance(pt);
        // The strict comparison keeps the first point met when distances tie.
        if (m_best == nullptr || d < m_bestDist) {
            m_bestDist = d;
            m_best = root;
        }
        // Nothing can beat a distance of 0, so the search stops early.
        if (m_bestDist == 0) {
            return;
        }
        // Must be read before index moves on to the children's axis. Positive means the query lies
        // on the smaller, left side.
        double dx = point_type::difference(root->get(index), pt.get(index));
        index = (index + 1) % dimensions;
        nearest(dx > 0 ? root->m_left : root->m_right, pt, index);
        // dx * dx is the least squared distance to anything beyond the splitting plane. With dx =
        // 3 and a best of 4, 9 >= 4 rules the far side out; with a best of 16 it must be searched.
        if (dx * dx >= m_bestDist) {
            return;
        }
        nearest(dx > 0 ? root->m_right : root->m_left, pt, index);
    }

    node* m_root = nullptr;
    node* m_best = nullptr;
    double m_bestDist = 0;
    uint64_t m_visited = 0;
    std::vector<node> m_nodes;
};
