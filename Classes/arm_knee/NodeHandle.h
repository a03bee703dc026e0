// A node of a level that may go away while the level runs: taken off the
// tree, or made only later. Every other node a level keeps is made by the
// scene helpers when the level is built and stays until the level goes, so
// it is never null and is used without a test; a NodeHandle is tested before
// each use. It does not keep the node alive: once the node is gone it gives
// null, and the level also sets it to null where it lets the node go.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/node.h"

template <class T>
class NodeHandle {
 public:
  NodeHandle() = default;
  NodeHandle(T* node) { *this = node; }  // NOLINT: a node is taken as it is made
  NodeHandle& operator=(T* node) {
    if (node)
      node_ = std::static_pointer_cast<T>(node->sharedFromThis());
    else
      node_.reset();
    return *this;
  }
  NodeHandle& operator=(std::nullptr_t) {
    node_.reset();
    return *this;
  }
  T* get() const { return node_.lock().get(); }
  operator T*() const { return get(); }  // NOLINT: used where the node is
  T* operator->() const { return get(); }

 private:
  std::weak_ptr<T> node_;
};
