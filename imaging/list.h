// A list of pointers that can be walked while items leave it. It owns its nodes and never its items.
#pragma once

#include <algorithm>
#include <iterator>
#include <list>

namespace qv {

template <class T>
struct ListNode {
    explicit ListNode(T* nodeItem) : item(nodeItem) {}

    T* item;
};

template <class T>
class List {
public:
    using Node = ListNode<T>;

    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    T* append(T* item) { return appendNode(Node(item)); }
    T* appendNode(const Node& node) { return nodes_.emplace_back(node).item; }

    /// The first node that holds `item`, or null.
    const Node* find(const T* item) const {
        const auto at = std::find_if(begin(), end(), [&](const Node& node) { return node.item == item; });
        return at == end() ? nullptr : &*at;
    }

    /// A cursor on the node steps back, or on when the node is the first.
    T* removeNode(const Node* node) {
        const auto at = std::find_if(begin(), end(), [&](const Node& other) { return &other == node; });
        if (cursor_ == at) cursor_ = at == begin() ? std::next(at) : std::prev(at);
        T* const item = at->item;
        nodes_.erase(at);
        return item;
    }

    /// Removes the first node that holds `item`; false when there is none.
    bool remove(const T* item) {
        const Node* node = find(item);
        if (node) removeNode(node);
        return node != nullptr;
    }

    void clear() {
        nodes_.clear();
        rewind();
    }

    /// Starts a walk by `nextNode`.
    void rewind() { cursor_ = begin(); }
    const Node* nextNode() { return cursor_ == end() ? nullptr : &*cursor_++; }

    bool empty() const { return nodes_.empty(); }
    auto begin() const { return nodes_.begin(); }
    auto end() const { return nodes_.end(); }

private:
    std::list<Node> nodes_;
    typename std::list<Node>::const_iterator cursor_ = nodes_.end();
};

}  // namespace qv
