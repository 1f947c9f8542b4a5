#include "jsonpath/evaluator.h"

#include <algorithm>
#include <span>
#include <unordered_map>
#include <utility>

#include "formats/text.h"
#include "jsonpath/comparer.h"
#include "jsonpath/pattern.h"

namespace quillnest_client::jsonpath {
namespace {

using Nodes = std::vector<const json::Value*>;

std::size_t count_children(const json::Value& node) {
  if (const auto* array = node.as<json::Array>()) {
    return array->size();
  }
  const auto* object = node.as<json::Object>();
  return object == nullptr ? 0 : object->size();
}

// `Node` is json::Value, const or not.
template <typename Node>
Node& child_at(Node& parent, std::size_t position) {
  auto* array = parent.template as<json::Array>();
  return array ? (*array)[position] : std::get<json::Object>(parent.data)[position].value;
}

std::int64_t from_front(std::int64_t position, std::int64_t size) {
  return position < 0 ? size + position : position;
}

bool is_in_slice(const Slice& slice, std::int64_t position, std::int64_t size) {
  if (slice.step > 0) {
    const auto start = std::max<std::int64_t>(from_front(slice.start.value_or(0), size), 0);
    const auto end = from_front(slice.end.value_or(size), size);
    return start <= position && position < end && (position - start) % slice.step == 0;
  }
  if (slice.step < 0) {
    const auto start = std::min(from_front(slice.start.value_or(-1), size), size - 1);
    const auto end = slice.end ? from_front(*slice.end, size) : -1;
    return end < position && position <= start && (start - position) % slice.step == 0;
  }
  return false;
}

std::size_t count_characters(std::string_view text) {
  std::size_t count = 0;
  for (; !text.empty(); ++count) {
    text.remove_prefix(first_char(text).length);
  }
  return count;
}

// All that a filter can ask about a list of nodes. The list itself is never built: it names a node
// once for each way to reach it, so it can grow exponentially with the path.
struct Tally {
  double count = 0;                   // an integer could wrap around to zero
  const json::Value* node = nullptr;  // any one of them

  void add(const Tally& other, std::ptrdiff_t times) {
    count += other.count * static_cast<double>(times);
    node = node == nullptr ? other.node : node;
  }
};

// What an operand comes to: a value of the document or the path, a computed number, or nothing.
class Outcome {
 public:
  Outcome() = default;
  explicit Outcome(const json::Value* value) : value_(value) {}
  explicit Outcome(double number) : number_(json::Value{number}) {}

  const json::Value* get() const { return number_ ? &*number_ : value_; }
  const std::string* text() const { return value_ ? value_->as<std::string>() : nullptr; }

 private:
  const json::Value* value_ = nullptr;
  std::optional<json::Value> number_;
};

// Results by the address of what they belong to.
template <typename Subject, typename Answer>
class Memo {
 public:
  // `compute` may itself use this memo.
  Answer get(const Subject& subject, std::invocable auto compute) {
    if (const auto known = answers_.find(&subject); known != answers_.end()) {
      return known->second;
    }
    return answers_.emplace(&subject, compute()).first->second;
  }

 private:
  std::unordered_map<const Subject*, Answer> answers_;
};

// One run of one path over one document. Each step of the recursion goes one level down in the
// document or one level into the path's nesting, and both are limited.
class Evaluator {
 public:
  explicit Evaluator(const json::Value& root) : root_(root) {}

  // One segment at a time, so that what is remembered for it can go before the next.
  Nodes select(const Query& path) {
    Nodes nodes{&root_};
    for (const Segment& segment : path.segments) {
      Nodes reached;
      for (const json::Value* node : nodes) {
        follow({&segment, 1}, *node, &reached);
      }
      nodes = std::move(reached);
      descents_.clear();
    }
    return nodes;
  }

 private:
  struct LastPattern {
    const std::string* source = nullptr;
    std::optional<Pattern> compiled;
  };

  // Tallies where the segments lead from `node`, and lists those nodes in `reached` if given.
  Tally follow(std::span<const Segment> segments, const json::Value& node, Nodes* reached) {
    if (segments.empty()) {
      if (reached != nullptr) {
        reached->push_back(&node);
      }
      return {1, &node};
    }
    if (count_children(node) == 0) {
      return {};
    }
    const auto compute = [&] { return follow_children(segments, node, reached); };
    // Only a descendant segment can come to a node twice, from two of its ancestors.
    const Segment& first = segments.front();
    return first.descendant ? descents_[&first].get(node, compute) : compute();
  }

  Tally follow_children(std::span<const Segment> segments, const json::Value& parent,
                        Nodes* reached) {
    const Segment& first = segments.front();
    Tally total;
    for (std::size_t at = 0; at < count_children(parent); ++at) {
      const json::Value& child = child_at(parent, at);
      const auto times = std::ranges::count_if(
          first.selectors, [&](const Selector& selector) { return selects(selector, parent, at); });
      if (times > 0) {
        total.add(follow(segments.subspan(1), child, reached), times);
      }
      if (first.descendant) {
        total.add(follow(segments, child, reached), 1);
      }
    }
    return total;
  }

  bool selects(const Selector& selector, const json::Value& parent, std::size_t at) {
    const auto* object = parent.as<json::Object>();
    const auto position = static_cast<std::int64_t>(at);
    const auto size = static_cast<std::int64_t>(count_children(parent));
    if (const auto* name = std::get_if<Name>(&selector)) {
      return object != nullptr && (*object)[at].name == name->text;
    }
    if (const auto* index = std::get_if<Index>(&selector)) {
      return object == nullptr && position == from_front(index->position, size);
    }
    if (const auto* slice = std::get_if<Slice>(&selector)) {
      return object == nullptr && is_in_slice(*slice, position, size);
    }
    if (const auto* condition = std::get_if<Condition>(&selector)) {
      return holds(*condition, child_at(parent, at));
    }
    return std::holds_alternative<Wildcard>(selector);
  }

  Tally tally(const Query& query, const json::Value& current) {
    return follow(query.segments, query.relative ? current : root_, nullptr);
  }

  bool passes(const Test& test, const json::Value& current) {
    const auto compute = [&] {
      return std::visit([&](const auto& form) { return holds(form, current); }, test.form);
    };
    return (test.relative ? compute() : fixed_tests_.get(test, compute)) != test.negated;
  }

  bool holds(const Condition& condition, const json::Value& current) {
    return std::ranges::any_of(condition.alternatives, [&](const std::vector<Test>& tests) {
      return std::ranges::all_of(tests, [&](const Test& test) { return passes(test, current); });
    });
  }

  bool holds(const Exists& exists, const json::Value& current) {
    return tally(exists.query, current).count > 0;
  }

  bool holds(const Comparison& comparison, const json::Value& current) {
    const Outcome left = evaluate(comparison.left, current);
    const Outcome right = evaluate(comparison.right, current);
    return comparer_.holds(left.get(), comparison.relation, right.get());
  }

  bool holds(const PatternTest& test, const json::Value& current) {
    const std::string* text = evaluate(test.text, current).text();
    const std::string* source = evaluate(test.pattern, current).text();
    if (text == nullptr || source == nullptr) {
      return false;
    }
    const Pattern& pattern = test.written ? *test.written : pattern_from_document(test, *source);
    return test.whole_text ? pattern.matches(*text) : pattern.occurs_in(*text);
  }

  // Keeps one pattern for each test. Keeping them all would let a document fill the memory.
  const Pattern& pattern_from_document(const PatternTest& test, const std::string& source) {
    LastPattern& last = patterns_[&test];
    if (last.source == nullptr || (last.source != &source && *last.source != source)) {
      last.compiled.emplace(source, DOCUMENT_PATTERN_MEMORY);
    }
    last.source = &source;
    return *last.compiled;
  }

  Outcome evaluate(const Operand& operand, const json::Value& current) {
    const auto compute = [&] {
      return std::visit([&](const auto& form) { return outcome_of(form, current); }, operand.form);
    };
    return operand.relative ? compute() : fixed_operands_.get(operand, compute);
  }

  static Outcome outcome_of(const json::Value& literal, const json::Value& /*current*/) {
    return Outcome(&literal);
  }

  Outcome outcome_of(const ValueOf& function, const json::Value& current) {
    const Tally nodes = tally(function.query, current);
    return nodes.count == 1 ? Outcome(nodes.node) : Outcome();
  }

  Outcome outcome_of(const CountOf& function, const json::Value& current) {
    return Outcome(tally(function.query, current).count);
  }

  Outcome outcome_of(const LengthOf& function, const json::Value& current) {
    const Outcome argument = evaluate(*function.argument, current);
    if (const std::string* text = argument.text()) {
      return Outcome(static_cast<double>(count_characters(*text)));
    }
    const json::Value* value = argument.get();
    if (value != nullptr && (value->as<json::Array>() || value->as<json::Object>())) {
      return Outcome(static_cast<double>(count_children(*value)));
    }
    return {};
  }

  const json::Value& root_;
  Comparer comparer_;
  std::unordered_map<const Segment*, Memo<json::Value, Tally>> descents_;
  Memo<Test, bool> fixed_tests_;
  Memo<Operand, Outcome> fixed_operands_;
  std::unordered_map<const PatternTest*, LastPattern> patterns_;
};

// Lists the nodes of `sorted` below `parent`, without those inside another: replacing the outer
// one destroys them.
void find_outermost(json::Value& parent, const Nodes& sorted, std::vector<json::Value*>& found) {
  for (std::size_t at = 0; at < count_children(parent); ++at) {
    json::Value& child = child_at(parent, at);
    if (std::ranges::binary_search(sorted, &child)) {
      found.push_back(&child);
    } else {
      find_outermost(child, sorted, found);
    }
  }
}

}  // namespace

std::vector<const json::Value*> select(const Query& path, const json::Value& document) {
  return Evaluator(document).select(path);
}

std::vector<json::Value*> set_to_null(const Query& path, json::Value& document) {
  Nodes selected = select(path, document);
  std::ranges::sort(selected);
  std::vector<json::Value*> targets;
  find_outermost(document, selected, targets);
  for (json::Value* target : targets) {
    *target = {nullptr};
  }
  return targets;
}

}  // namespace quillnest_client::jsonpath
