#pragma once
// The ways a check hands a byte stream to a reader that keeps its state
// between calls: whole, a byte at a time (every split point at once), and in
// pieces of 1-8 bytes whose lengths the bytes themselves choose.

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace fuzzing {

enum class Delivery { Whole, Bytes, Pieces };

inline constexpr Delivery Deliveries[] = {Delivery::Whole, Delivery::Bytes, Delivery::Pieces};

inline const char* DeliveryName(Delivery how) {
    return how == Delivery::Whole ? "whole" : how == Delivery::Bytes ? "a byte at a time" : "in pieces";
}

inline std::vector<std::string_view> PiecesOf(std::string_view bytes, Delivery how) {
    std::vector<std::string_view> pieces;
    if (how == Delivery::Whole) {
        pieces.push_back(bytes);
        return pieces;
    }
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length =
            how == Delivery::Bytes ? 1 : std::min<std::size_t>(static_cast<unsigned char>(bytes[at]) % 8 + 1, bytes.size() - at);
        pieces.push_back(bytes.substr(at, length));
        at += length;
    }
    return pieces;
}

}  // namespace fuzzing
