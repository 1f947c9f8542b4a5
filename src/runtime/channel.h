#pragma once

#include <cstddef>
#include <deque>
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
    std::size_t free_places;  // none while a sender waits
    std::deque<T> queued;
    std::vector<T> received;  // lent to the receiver, and still in their places
    bool has_senders = true;
    bool has_receiver = true;
    WaitList waiting_senders;
    WaitList waiting_receiver;

    // Straight to the senders that have waited longest, so that no later one can take them.
    void give_back(std::size_t places) { free_places += places - waiting_senders.wake(places); }
  };

 public:
  // Room for one item. Released unfilled, it goes to the next sender.
  class Place {
   public:
    Place(Place&&) noexcept = default;

    ~Place() {
      if (state_) {
        state_->give_back(1);
      }
    }

    // Fails with "channel closed" once the receiver is gone.
    Result<> fill(T item) && {
      if (!state_->has_receiver) {
        return fail("channel closed");
      }
      state_->queued.push_back(std::move(item));
      std::exchange(state_, nullptr)->waiting_receiver.wake_all();
      return success();
    }

   private:
    friend Channel;

    explicit Place(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
  };

  class Sender {
   public:
    // Waits for room. Senders get their places in the order in which they came.
    Task<Place> reserve() const {
      State& state = *link_->state;
      if (state.free_places > 0) {
        --state.free_places;
      } else if (state.has_receiver) {
        co_await state.waiting_senders.wait();
      }
      co_return Place(link_->state);
    }

    // Reserves a place and fills it.
    Task<Result<>> send(T item) const {
      Place place = co_await reserve();
      co_return std::move(place).fill(std::move(item));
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
        state_->received.clear();
        state_->waiting_senders.wake_all();
      }
    }

    // Waits for an item and gives it, with as many of the next as keep the sum of their sizes
    // within `max_size`; none when every sender is gone. They stay valid, and keep their places,
    // until the next call.
    Task<std::span<const T>> receive_batch(std::size_t max_size) {
      std::deque<T>& queued = state_->queued;
      std::vector<T>& batch = state_->received;
      state_->give_back(batch.size());
      batch.clear();
      while (queued.empty() && state_->has_senders) {
        co_await state_->waiting_receiver.wait();
      }
      for (std::size_t size = 0; !queued.empty(); queued.pop_front()) {
        size += queued.front().size();
        if (size > max_size && !batch.empty()) {
          break;
        }
        batch.push_back(std::move(queued.front()));
      }
      co_return batch;
    }

   private:
    friend Channel;

    explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
  };

  struct Ends {
    Sender sender;
    Receiver receiver;
  };

  static Ends make(std::size_t capacity) {
    const auto state = std::make_shared<State>();
    state->free_places = capacity;
    return {Sender(state), Receiver(state)};
  }
};

}  // namespace quillnest_client
