#pragma once
// What a simulated advertising placement has ready to show.

namespace sf {

/// Readiness of one simulated placement, configured by the run: always ready, a stock of N
/// (each show uses one), or none. Default: none.
class AdReadiness {
 public:
  static AdReadiness always() { return AdReadiness(-1); }
  static AdReadiness none() { return AdReadiness(0); }
  /// `count` ads in stock; a count of 0 or less is none.
  static AdReadiness stock(int count) { return AdReadiness(count > 0 ? count : 0); }

  AdReadiness() = default;

  [[nodiscard]] bool ready() const { return stock_ != 0; }
  [[nodiscard]] bool isAlways() const { return stock_ < 0; }
  /// Ads left in stock; -1 when always ready.
  [[nodiscard]] int remaining() const { return stock_; }
  /// Uses one ad: false (and nothing changes) when none is ready.
  bool take() {
    if (stock_ == 0) return false;
    if (stock_ > 0) --stock_;
    return true;
  }

  bool operator==(const AdReadiness&) const = default;

 private:
  explicit AdReadiness(int stock) : stock_(stock) {}
  int stock_ = 0;  // -1: always ready
};

}  // namespace sf
