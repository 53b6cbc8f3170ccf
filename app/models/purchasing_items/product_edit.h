#pragma once

#include <nlohmann/json.hpp>

// The proposed values of a product's newest pending catalogue change: the decoded after_payload.
struct PendingProductEdit {
    nlohmann::ordered_json values = nlohmann::ordered_json::object();

    bool isEmpty() const { return values.empty(); }
};

// How a saved product edit ended: a change of catalogue fields was filed for review, or only the
// pharmacy's own values changed.
enum class ProductEditOutcome { queuedForReview, savedOutright };
