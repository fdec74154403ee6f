#include "RowOrder.h"

#include <algorithm>

namespace Logging {

void RowOrder::clear(int sourceRows)
{
    m_nodes.assign(size_t(std::max(0, sourceRows)), Node());
    m_root = -1;
}

std::uint32_t RowOrder::nextPriority()
{
    // xorshift: the tree's balance needs priorities that do not follow the order, nothing more.
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    return m_seed;
}

int RowOrder::rowAt(int position) const
{
    if (position < 0 || position >= size())
        return -1;
    int node = m_root;
    for (;;) {
        const Node &here = m_nodes[size_t(node)];
        const int left = sizeOf(here.left);
        if (position < left) {
            node = here.left;
        } else if (position == left) {
            return node;
        } else {
            position -= left + 1;
            node = here.right;
        }
    }
}

int RowOrder::positionOf(int row) const
{
    if (!contains(row))
        return -1;
    int position = sizeOf(m_nodes[size_t(row)].left);
    for (int node = row, parent = m_nodes[size_t(row)].parent; parent >= 0;
         node = parent, parent = m_nodes[size_t(parent)].parent) {
        if (m_nodes[size_t(parent)].right == node)
            position += sizeOf(m_nodes[size_t(parent)].left) + 1;
    }
    return position;
}

void RowOrder::rotateUp(int node)
{
    Node &child = m_nodes[size_t(node)];
    const int up = child.parent;
    Node &parent = m_nodes[size_t(up)];
    const int grand = parent.parent;
    if (parent.left == node) {
        parent.left = child.right;
        if (child.right >= 0)
            m_nodes[size_t(child.right)].parent = up;
        child.right = up;
    } else {
        parent.right = child.left;
        if (child.left >= 0)
            m_nodes[size_t(child.left)].parent = up;
        child.left = up;
    }
    parent.parent = node;
    child.parent = grand;
    if (grand < 0) {
        m_root = node;
    } else {
        Node &above = m_nodes[size_t(grand)];
        (above.left == up ? above.left : above.right) = node;
    }
    child.size = parent.size;
    parent.size = 1 + sizeOf(parent.left) + sizeOf(parent.right);
}

void RowOrder::insertAt(int row, int position)
{
    if (row < 0 || row >= sourceRows() || contains(row))
        return;
    position = std::clamp(position, 0, size());
    Node &added = m_nodes[size_t(row)];
    added = Node();
    added.size = 1;
    added.priority = nextPriority();
    if (m_root < 0) {
        m_root = row;
        return;
    }
    // Down to a free leaf place by the counts, counting the new row on the way.
    int node = m_root;
    for (;;) {
        Node &here = m_nodes[size_t(node)];
        ++here.size;
        const int left = sizeOf(here.left);
        if (position <= left) {
            if (here.left < 0) {
                here.left = row;
                break;
            }
            node = here.left;
        } else {
            position -= left + 1;
            if (here.right < 0) {
                here.right = row;
                break;
            }
            node = here.right;
        }
    }
    m_nodes[size_t(row)].parent = node;
    while (m_nodes[size_t(row)].parent >= 0
        && m_nodes[size_t(m_nodes[size_t(row)].parent)].priority < m_nodes[size_t(row)].priority)
        rotateUp(row);
}

void RowOrder::erase(int row)
{
    if (!contains(row))
        return;
    // Down until it has one child at most, the child of higher priority taking its place.
    for (;;) {
        const Node &here = m_nodes[size_t(row)];
        if (here.left < 0 || here.right < 0)
            break;
        rotateUp(m_nodes[size_t(here.left)].priority > m_nodes[size_t(here.right)].priority ? here.left : here.right);
    }
    Node &gone = m_nodes[size_t(row)];
    const int child = gone.left >= 0 ? gone.left : gone.right;
    const int parent = gone.parent;
    if (child >= 0)
        m_nodes[size_t(child)].parent = parent;
    if (parent < 0) {
        m_root = child;
    } else {
        Node &above = m_nodes[size_t(parent)];
        (above.left == row ? above.left : above.right) = child;
    }
    for (int node = parent; node >= 0; node = m_nodes[size_t(node)].parent)
        --m_nodes[size_t(node)].size;
    gone = Node();
}

void RowOrder::assign(const std::vector<int> &ordered)
{
    for (Node &node : m_nodes)
        node = Node();
    m_root = -1;
    // A Cartesian tree of random priorities over the rows in order: the stack holds the right
    // spine, highest priority at the bottom. A node's subtree is complete once it leaves the stack.
    std::vector<int> spine;
    const auto finish = [this](int node) {
        Node &done = m_nodes[size_t(node)];
        done.size = 1 + sizeOf(done.left) + sizeOf(done.right);
    };
    for (int row : ordered) {
        if (row < 0 || row >= sourceRows() || m_nodes[size_t(row)].priority != 0)
            continue;
        Node &added = m_nodes[size_t(row)];
        added.priority = nextPriority() | 1u;
        int last = -1;
        while (!spine.empty() && m_nodes[size_t(spine.back())].priority < added.priority) {
            last = spine.back();
            spine.pop_back();
            finish(last);
        }
        added.left = last;
        if (last >= 0)
            m_nodes[size_t(last)].parent = row;
        if (!spine.empty()) {
            m_nodes[size_t(spine.back())].right = row;
            added.parent = spine.back();
        }
        spine.push_back(row);
    }
    while (!spine.empty()) {
        finish(spine.back());
        if (spine.size() == 1)
            m_root = spine.back();
        spine.pop_back();
    }
}

void RowOrder::insertSourceRows(int first, int count)
{
    if (count <= 0 || first < 0 || first > sourceRows())
        return;
    const auto shift = [first, count](int &link) {
        if (link >= first)
            link += count;
    };
    if (first < sourceRows()) {
        for (Node &node : m_nodes) {
            shift(node.left);
            shift(node.right);
            shift(node.parent);
        }
        shift(m_root);
    }
    m_nodes.insert(m_nodes.begin() + first, size_t(count), Node());
}

void RowOrder::removeSourceRows(int first, int count)
{
    if (count <= 0 || first < 0 || first + count > sourceRows())
        return;
    for (int row = first; row < first + count; ++row)
        erase(row);
    m_nodes.erase(m_nodes.begin() + first, m_nodes.begin() + first + count);
    if (first == sourceRows())
        return;
    const int end = first + count;
    const auto shift = [end, count](int &link) {
        if (link >= end)
            link -= count;
    };
    for (Node &node : m_nodes) {
        shift(node.left);
        shift(node.right);
        shift(node.parent);
    }
    shift(m_root);
}

std::vector<int> RowOrder::rows() const
{
    std::vector<int> shown;
    shown.reserve(size_t(size()));
    forEach([&shown](int row) { shown.push_back(row); });
    return shown;
}

} // namespace Logging
