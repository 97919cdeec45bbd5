// Any typed answer: no item, or one item that stands inside the answer.

#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "services/console/answer_item.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace swapdoc;
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string_view> item = cutAnswerItem(answer);
  if (!item) {
    REQUIRE(answer.find(',') != std::string_view::npos ||
            answer.find('"') != std::string_view::npos);
    return 0;
  }
  REQUIRE(item->size() <= answer.size());
  REQUIRE(item->empty() || (item->data() >= answer.data() &&
                            item->data() + item->size() <= answer.data() + answer.size()));
  REQUIRE(item->empty() || item->front() != ' ' || answer.find('"') != std::string_view::npos);
  return 0;
}
