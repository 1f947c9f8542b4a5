#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "runtime/task.h"
#include "runtime/wait_list.h"

namespace quillnest_client {

// A bounded first-in, first-out queue from many tasks to one, all on the same loop. Releasing the
// last Sender ends it for the Receiver; releasing the Receiver closes it for the senders.
template <typename T>
class Channel {
  struct State {
    std::size_t capacity;
    std::vector<T> queued;
    std::vector<T> received;  // lent to the receiver, and still taking up room
    bool has_senders = true;
    bool has_receiver = true;
    WaitList waiting_senders;
    WaitList waiting_receiver;

    bool is_full() const { return queued.size() + received.size() >= capacity; }
  };

 public:
  class Sender {
   public:
    // Waits for room. Fails with "channel closed" once the receiver is gone.
    Task<Result<>> send(T item) const {
      State& state = *link_->state;
      if (state.is_full()) {
        co_await wait_for_room();
      }
      if (!state.has_receiver) {
        co_return fail("channel closed");
      }
      state.queued.push_back(std::move(item));
      state.waiting_receiver.wake_all();
      co_return success();
    }

    // Returns when a `send` that follows at once would not wait.
    Task<> wait_for_room() const {
      while (link_->state->is_full()) {
        co_await link_->state->waiting_senders.wait();
      }
    }

   private:
    friend Channel;

    // Shared by all copies of the Sender.
    struct Link {
      std::shared_ptr<State> state;

      ~Link() {
        state->has_senders = false;
        state->waiting_receiver.wake_all();
      }
    };

    explicit Sender(std::shared_ptr<State> state) : link_(std::make_shared<Link>()) {
      link_->state = std::move(state);
    }

    std::shared_ptr<Link> link_;
  };

  class Receiver {
   public:
    Receiver(Receiver&&) noexcept = default;

    ~Receiver() {
      if (state_) {
        state_->has_receiver = false;
        state_->queued.clear();
        free_room();
      }
    }

    // Waits for an item and gives all that are queued, or none when every sender is gone. They stay
    // valid, and count against the capacity, until the next call.
    Task<std::span<const T>> receive_all() {
      free_room();
      while (state_->queued.empty() && state_->has_senders) {
        co_await state_->waiting_receiver.wait();
      }
      state_->received.swap(state_->queued);
      co_return state_->received;
    }

   private:
    friend Channel;

    explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}

    void free_room() {
      state_->received.clear();
      state_->waiting_senders.wake_all();
    }

    std::shared_ptr<State> state_;
  };

  struct Ends {
    Sender sender;
    Receiver receiver;
  };

  static Ends make(std::size_t capacity) {
    const auto state = std::make_shared<State>();
    state->capacity = capacity;
    return {Sender(state), Receiver(state)};
  }
};

}  // namespace quillnest_client
