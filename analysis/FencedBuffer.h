// FencedBuffer: memory the engine writes into, placed so that the first byte
// past its end lies on a page no one may touch. An engine that overruns it
// faults at once, inside the guarded call, instead of overwriting what
// follows (on the stack: the exception records that the guard relies on).
// Declares:
//   FencedBuffer   the owner of such a block
//   Fenced<T>      such a block holding one T
#pragma once

#include <cstddef>

class FencedBuffer {
 public:
  // size bytes, zeroed, ending where an uncommitted page begins. Throws
  // vcl::Exception when the memory cannot be had.
  explicit FencedBuffer(size_t size);
  ~FencedBuffer();
  FencedBuffer(const FencedBuffer&) = delete;
  FencedBuffer& operator=(const FencedBuffer&) = delete;

  void* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  void* base_ = nullptr;
  void* data_ = nullptr;
  size_t size_ = 0;
};

// A FencedBuffer holding one T, a plain structure that zero bytes make valid.
// It is aligned for T: it ends on a page boundary, and sizeof(T) is a
// multiple of T's alignment.
template <class T>
class Fenced {
 public:
  Fenced() : buffer_(sizeof(T)) {}
  T* get() const { return static_cast<T*>(buffer_.data()); }
  T* operator->() const { return get(); }

 private:
  FencedBuffer buffer_;
};
