// The financial slots through the table, against their steps written out
// plainly, over seeded random arguments: ordinary amounts and rates, and
// the zeros, NaNs, infinities and rates of -1 and 0 where the formulas
// divide by zero or branch.  Every formula is evaluated in the grouping it
// is defined with, one Double operation at a time, on the library's own
// Power and NaturalLog cores (they have their own tests); the discounted
// sums recompute every factor by IntegerPower, as they are defined.
// Results compare as bits; a NaN compares as the one NaN the library
// delivers.  The errors raised and whether anything was written compare
// too.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "finance/cash_flows.h"
#include "finance_test_support.h"
#include "math/elementary.h"

namespace numrt::testing {
namespace {

using finance::IntegerPower;

// A result: the value written (none when nothing was) and the errors.
struct Outcome {
  // Empty when the out location still held the kUntouched pattern after the call, so a written 0
  // and "nothing written" stay apart.
  std::optional<double> value;
  std::vector<int32_t> errors;
};

constexpr int32_t kInvalid = NUMRT_ERROR_INVALID_ARGUMENT;

Outcome Wrote(double v) { return Outcome{v, {}}; }
Outcome Refused() { return Outcome{std::nullopt, {kInvalid}}; }
// The shape of a failed rate search: 0 is written and the error is raised as well, whereas Refused
// leaves the out location alone.
Outcome WroteAndRefused(double v) { return Outcome{v, {kInvalid}}; }

// Folds every NaN into one pattern and leaves other values as their bits, so +0 and -0 still
// compare as different.
uint64_t Delivered(double v) { return IsNaN(v) ? kDeliveredNaN : Bits(v); }

// Both zeros and NaN fail f < 0.0 and come back unchanged. Callers rely on the NaN surviving: it
// then fails whichever threshold test follows.
double Absolute(double f) { return f < 0.0 ? f * -1.0 : f; }

// ---------------------------------------------------------------------------
// The annuity functions
// ---------------------------------------------------------------------------

double FutureValueSteps(double rate, double nper, double pmt, double pv, int32_t type) {
  // The general formula divides by rate, so 0 needs its own line; -0.0 compares equal to 0.0 and
  // comes here too. Twelve payments of -100 on a pv of 1000 give -1000 + 1200 = 200.
  if (rate == 0.0) return (-pv) - (nper * pmt);
  const double f = Power(rate + 1.0, nper);
  const double t = type != 0 ? f - 1.0 : 0.0;
  // Payments at the start of a period earn one period more, which adds f - 1 to the annuity
  // factor. At rate 0.1 over 2 periods f is 1.21: 0.21 / 0.1 = 2.1, plus 0.21 is 2.31, the same as
  // 2.1 * 1.1.
  return (-(pv * f)) - ((((f - 1.0) / rate) + t) * pmt);
}

double PresentValueSteps(double rate, double nper, double pmt, double fv, int32_t type) {
  if (rate == 0.0) return -((nper * pmt) + fv);
  const double p = Power(rate + 1.0, nper);
  // Any type other than 0 counts as 1 here, so -1 and 2 give the same result as 1.
  const double t = type != 0 ? 1.0 : 0.0;
  const double y = 1.0 / p;
  const double a = (fv * y) * -1.0;
  const double c = (p - 1.0) / rate;
  const double f = c * ((rate * t) + 1.0);
  // y discounts the payments' future value back to today. At rate 0.1, nper 2, pmt -100, fv 0 and
  // type 0, c is 2.1 and y is 1 / 1.21, so the result is 210 / 1.21, about 173.55.
  return a - ((f * pmt) * y);
}

double PaymentSteps(double rate, double nper, double pv, double fv, int32_t type) {
  if (rate == 0.0) return ((-fv) - pv) / nper;
  const double p = Power(rate + 1.0, nper);
  const double a = (pv * p) + fv;
  const double b = 1.0 - p;
  double c = b / rate;
  // b / rate + b equals b / rate * (1 + rate), the factor for payments at the start. For 0.01, 12,
  // 1000, 0 and type 0, a is about 1126.825 and c about -12.6825, which gives the payment
  // -88.8488.
  if (type != 0) c = b + c;
  return a / c;
}

double PeriodCountSteps(double rate, double pmt, double pv, double fv, int32_t type) {
  if (rate == 0.0) return ((-fv) - pv) / pmt;
  const double e = std::bit_cast<double>(0x4005BF0A8B145769ull);
  double num = pmt - (fv * rate);
  double den = (pv * rate) + pmt;
  // The divisions by NaturalLog(e) here and in the return cancel on paper, but each is a rounded
  // operation of its own. Removing them could change the last bits, and the comparison is by bits.
  const double g = NaturalLog(rate + 1.0) / NaturalLog(e);
  if (type != 0) {
    const double c = rate * pmt;
    num = c + num;
    den = c + den;
  }
  // For rate 0.01, pmt -88.8488, pv 1000 and fv 0, the ratio is -88.8488 / -78.8488, about
  // 1.126825, and its logarithm over that of 1.01 is 12. A negative ratio has no real logarithm;
  // the NaN is then expected as a written result without an error.
  return (NaturalLog(num / den) / NaturalLog(e)) / g;
}

// Walks the balance forward from -pv: each period adds interest and takes off the payment. For
// 1000 at 0.01 over 12 periods the first interest is -10, the balance becomes -1010 + 88.8488 =
// -921.1512, and the second interest is -9.2115.
double InterestPaymentSteps(double rate, double per, double nper, double pv, double fv,
                            int32_t type) {
  double b = -pv;
  const double pmt = PaymentSteps(rate, nper, pv, fv, type);
  double interest = 0.0;
  // Written as a negation so that a NaN period also returns 0 instead of entering a loop whose
  // exit test it could not meet.
  if (!(0.0 < per)) return 0.0;
  for (int32_t k = 0;;) {
    double b1 = b;
    // With payments at the start, the first one falls due before any interest has accrued, so the
    // first period keeps interest at 0 and only lowers the balance.
    if (k > 0 || type == 0) {
      interest = rate * b;
      b1 = interest + b;
    }
    b = b1 - pmt;
    k = k + 1;
    // The test follows the step, so a fractional period is rounded up: 2.5 ends at k = 3 and 0.5
    // at k = 1. k is a signed 32-bit count, so per must stay within its range; Arguments::Period
    // keeps it at 60 or less.
    if (static_cast<double>(k) >= per) break;
  }
  return interest;
}

double PrincipalPaymentSteps(double rate, double per, double nper, double pv, double fv,
                             int32_t type) {
  double b = -pv;
  const double pmt = PaymentSteps(rate, nper, pv, fv, type);
  double interest = 0.0, y = 0.0;
  // Unlike the interest walk, a period between 0 and 1 gives 0 here. NaN passes the first
  // comparison and is caught by the second.
  if (per < 1.0 || !(0.0 < per)) return 0.0;
  for (uint32_t k = 0;;) {
    // In the first period of a type other than 0, interest stays 0, so the whole payment is
    // principal and the "nothing repaid" test is skipped.
    if (k > 0 || type == 0) {
      interest = rate * b;
      const double d = Absolute(interest - pmt);
      // Negated so that a NaN difference ends the walk too. The result is 0 even when earlier
      // periods did repay something.
      if (!(d >= 1e-7)) return 0.0;
    }
    y = pmt - interest;
    // Subtracting the principal reaches the same balance as the interest walk on paper (-1000 +
    // 78.8488 = -921.1512), but the rounding differs. Sharing one update between the two walks
    // would break the bit comparison.
    b = b - y;
    k = k + 1;
    if (static_cast<double>(k) >= per) break;
  }
  return y;
}

// ---------------------------------------------------------------------------
// The rate searches and the cash-flow functions
// ---------------------------------------------------------------------------

// The Newton search both solvers share: the rate found, or none when both
// rounds fail.  value(x) is F; slope(x, &s) writes F' and is false for a
// failed status.
template <typename Value, typename Slope>
std::optional<double> NewtonSteps(double estimate, Value value, Slope slope) {
  // Up to two rounds of 20 Newton steps, the second from the negated estimate: 0.1 is followed by
  // -0.1. The second round takes nothing over from the first.
  double x = estimate;
  for (int round = 0; round < 2; ++round) {
    if (round == 1) x = estimate * -1.0;
    double f = 0.0;
    bool fullRound = true;
    for (int step = 0; step < 20; ++step) {
      f = value(x);
      // A NaN is not below the limit, so the round runs on with NaNs and also fails the looser
      // test after the loop.
      if (Absolute(f) < 1e-10) return x;
      double s = 0.0;
      if (!slope(x, &s)) {
        // A failed slope gives up the round at once; the 1e-6 acceptance below is reserved for
        // rounds that took all 20 steps.
        fullRound = false;
        break;
      }
      x = x - (f / s);
    }
    // f was measured before the last move of x, so the x returned here is one step beyond the
    // point that f belongs to. Evaluating f again could change which searches succeed.
    if (fullRound && Absolute(f) < 1e-6) return x;
  }
  return std::nullopt;
}

double DiscountedSumSteps(double rate, const std::vector<double>& v) {
  double sum = 0.0;
  for (size_t i = 1; i <= v.size(); ++i) {
    // i starts at 1, so even the first flow is discounted by one period. For -100, 50, 60 at 0.1
    // the terms are -90.909, 41.322 and 45.079, which sum to -4.508.
    sum = (v[i - 1] / IntegerPower(rate + 1.0, static_cast<int32_t>(i))) + sum;
  }
  return sum;
}

bool DiscountedSumSlopeSteps(double rate, const std::vector<double>& v, double* out) {
  double sum = 0.0;
  // The search does not get this far without flows: their sum is 0, so its first step already
  // returns the estimate. *out stays unwritten on this path.
  if (v.empty()) return false;
  for (size_t i = 1; i <= v.size(); ++i) {
    // The derivative of v / (1 + rate)^i is -i * v / (1 + rate)^(i + 1), hence the factor -1.0 and
    // the exponent one higher than in the sum.
    sum = (((static_cast<double>(i) * v[i - 1]) * -1.0) /
           IntegerPower(rate + 1.0, static_cast<int32_t>(i) + 1)) +
          sum;
  }
  *out = sum;
  // Flows 1 and -1 at rate 1 give -1/4 + 2/8 = 0, which is reported as a failure before the search
  // would divide by it. A NaN differs from 0 and counts as a usable slope.
  return sum != 0.0;
}

double DiscountedSignedSumSteps(double rate, const std::vector<double>& v, bool positives) {
  const double f = rate + 1.0;
  double acc = 1.0, sum = 0.0;
  for (double x : v) {
    // The factor advances for every flow, including those the filter skips, so each amount keeps
    // the discount of its position in the array.
    acc = acc * f;
    // The two filters are exact opposites: each flow enters one of the two sums, with zeros and
    // NaNs going to the positives.
    if (positives ? !(x < 0.0) : x < 0.0) sum = (x / acc) + sum;
  }
  return sum;
}

Outcome InternalRateOfReturnSteps(const std::vector<double>& v, double estimate) {
  // An estimate of either zero is replaced before the search. RatePerPeriodSteps has no such
  // replacement and really starts from 0.
  const double g = estimate == 0.0 ? std::bit_cast<double>(0x3FB999999999999Aull) : estimate;
  const std::optional<double> rate = NewtonSteps(
      g, [&](double x) { return DiscountedSumSteps(x, v); },
      [&](double x, double* s) { return DiscountedSumSlopeSteps(x, v, s); });
  return rate ? Wrote(*rate) : WroteAndRefused(0.0);
}

double ModifiedInternalRateOfReturnSteps(const std::vector<double>& v, double financeRate,
                                         double reinvestRate) {
  const double n = static_cast<double>(v.size());
  const double positives = DiscountedSignedSumSteps(reinvestRate, v, true);
  // For -100, 50, 60 with rates 0.1 and 0.12 the positives discount to 82.566 and grow back to
  // -116 with the sign turned; the negatives give -100. The ratio 1.16 to the power 1/2, less 1,
  // is 0.0770.
  const double fvPositives = Power(reinvestRate + 1.0, n) * (-positives);
  const double negatives = DiscountedSignedSumSteps(financeRate, v, false);
  const double pvNegatives = (financeRate + 1.0) * negatives;
  // A single flow makes this 1 / 0, an infinity, and no flows make it -1. Both go on into Power,
  // because this function refuses nothing.
  const double e = 1.0 / (n - 1.0);
  return Power(fvPositives / pvNegatives, e) - 1.0;
}

double AnnuityBalanceSteps(double rate, double nper, double pmt, double pv, double fv,
                           int32_t type) {
  // Here type enters as a number, so 2 and -1 scale the rate term, while the annuity functions
  // above only ask whether it is 0.
  const double t = static_cast<double>(type);
  if (rate == 0.0) return ((-pv) - (nper * pmt)) - fv;
  const double p = Power(rate + 1.0, nper);
  return ((-(pv * p)) - ((((t * rate) + 1.0) * (pmt / rate)) * (p - 1.0))) - fv;
}

bool AnnuityBalanceSlopeSteps(double rate, double nper, double pmt, double pv, int32_t type,
                              double* out) {
  const double t = static_cast<double>(type);
  double result;
  if (rate == 0.0) {
    // The limit of the slope as the rate goes to 0, where the other branch would divide by rate *
    // rate. A search from an estimate of 0 needs it in its first step.
    result = (-(((t * pmt) + pv) * nper)) - ((((nper - 1.0) * nper) * pmt) * 0.5);
  } else {
    const double p1 = Power(rate + 1.0, nper - 1.0);
    // h is the derivative of the payment part without its type term, brought over the common
    // denominator rate * rate; l holds the pv and type terms.
    const double h = ((((((1.0 - nper) * rate) + 1.0) * p1) - 1.0) * pmt) / (rate * rate);
    const double l = (((t * pmt) + pv) * nper) * p1;
    result = h - l;
  }
  *out = result;
  // As with the cash flows, a slope of exactly 0 fails the round and a NaN passes.
  return result != 0.0;
}

Outcome RatePerPeriodSteps(double nper, double pmt, double pv, double fv, int32_t type,
                           double estimate) {
  const std::optional<double> rate = NewtonSteps(
      estimate, [&](double x) { return AnnuityBalanceSteps(x, nper, pmt, pv, fv, type); },
      [&](double x, double* s) { return AnnuityBalanceSlopeSteps(x, nper, pmt, pv, type, s); });
  return rate ? Wrote(*rate) : WroteAndRefused(0.0);
}

// ---------------------------------------------------------------------------
// Depreciation
// ---------------------------------------------------------------------------

Outcome DoubleDecliningBalanceSteps(double cost, double salvage, double life, double period,
                                    double factor) {
  // Each condition is negated so that a NaN in any argument is refused as well. The last one
  // allows a period equal to life but none beyond it.
  if (!(cost >= 0.0) || !(salvage >= 0.0) || !(life >= 1.0) || !(period >= 1.0) ||
      !(factor >= 1.0) || !(life >= period)) {
    return Refused();
  }
  const double r = factor / life;
  const double q = 1.0 - r;
  double dep = (cost * Power(q, period - 1.0)) * r;
  // (q / r) * dep is the book value after this period. For 1000, 100, 5, 5 and 2, dep is 51.84 and
  // book is 1.5 * 51.84 = 77.76, which is 22.24 below salvage, so dep is cut to 29.60. A NaN book
  // skips the cut and dep is written as it is.
  const double book = (q / r) * dep;
  if (book < salvage) {
    dep = dep - (salvage - book);
    if (dep < 0.0) dep = 0.0;
  }
  return Wrote(dep);
}

double StraightLineSteps(double cost, double salvage, double life) {
  return (cost - salvage) / life;
}

double SumOfYearsSteps(double cost, double salvage, double life, double period) {
  const double a = (life - period) + 1.0;
  const double d = ((life * life) + life) * 0.5;
  const double h = (a / d) * (cost - salvage);
  // One comparison turns negative shares and NaNs into 0. In the plain case 1000, 100, 5, 1 the
  // share is 5 / 15 of 900, which is 300.
  return h > 0.0 ? h : 0.0;
}

// ---------------------------------------------------------------------------
// Arguments
// ---------------------------------------------------------------------------

class Arguments {
 public:
  // A fixed seed repeats the same arguments on every run with the same standard library; the
  // distributions may produce other values on another one.
  explicit Arguments(uint64_t seed) : rng_(seed) {}

  // Mostly small rates of either sign; now and then one of the edges.
  double Rate() {
    static constexpr double kEdges[] = {0.0,  -0.0,  -1.0,      1e-12,      -1e-12, 1.0,
                                        -0.5, 300.0, kInfinity, -kInfinity, kNaN};
    if (Pick(8) == 0) return kEdges[Pick(std::size(kEdges))];
    return std::uniform_real_distribution<double>(-0.2, 0.3)(rng_);
  }
  // Whole and fractional counts, negative ones and the edges.
  double Count() {
    static constexpr double kEdges[] = {0.0, 1.0, 0.5, -3.0, 360.0, 1e6, kInfinity, kNaN};
    // One draw in eight is an edge, one a fractional count that may be negative, and the other six
    // are whole numbers from 1 to 120.
    switch (Pick(8)) {
      case 0: return kEdges[Pick(std::size(kEdges))];
      case 1: return std::uniform_real_distribution<double>(-50.0, 400.0)(rng_);
      default: return static_cast<double>(1 + Pick(120));
    }
  }
  // Amounts of every size and sign, zeros of both signs among them.
  double Amount() {
    static constexpr double kEdges[] = {0.0, -0.0, 1e300, -1e300, kInfinity, kNaN, 1e-300};
    if (Pick(10) == 0) return kEdges[Pick(std::size(kEdges))];
    // Builds an exact power of two from its exponent field: 1013 to 1053 gives 2^-10 to 2^30, and
    // a Pick of 10 gives 1. Amounts thus reach about 1e12 in size apart from the edges.
    const double scale = std::bit_cast<double>(uint64_t(1023 + Pick(41) - 10) << 52);
    return std::uniform_real_distribution<double>(-1000.0, 1000.0)(rng_) * scale;
  }
  int32_t Type() {
    // 0 and 1 are listed twice to be drawn twice as often. -1 and 2 show whether a slot tests type
    // for 0 or calculates with it.
    static constexpr int32_t kTypes[] = {0, 0, 1, 1, -1, 2};
    return kTypes[Pick(std::size(kTypes))];
  }
  // A period to walk to: at most 60, so the walks stay short.
  double Period() {
    static constexpr double kEdges[] = {0.0, -2.0, 0.5, 1.0, kNaN, 2.5};
    if (Pick(5) == 0) return kEdges[Pick(std::size(kEdges))];
    return static_cast<double>(1 + Pick(60));
  }
  std::vector<double> Flows() {
    // Between 0 and 8 flows, so the empty array is among the cases.
    std::vector<double> v(Pick(9));
    for (double& x : v) {
      x = Pick(12) == 0 ? Amount() : std::uniform_real_distribution<double>(-500.0, 500.0)(rng_);
    }
    return v;
  }
  uint32_t Pick(size_t n) {
    // The distribution includes both ends, hence n - 1. n must be at least 1, since 0 would wrap
    // round to the largest unsigned value.
    return std::uniform_int_distribution<uint32_t>(0, static_cast<uint32_t>(n - 1))(rng_);
  }

 private:
  // All draws share this generator, so adding, removing or reordering one changes every later
  // argument of that test.
  std::mt19937_64 rng_;
};

constexpr int kTrials = 3000;

class FinanceWrittenSteps : public FinanceSlotTest {
 protected:
  // Runs one slot call: its outcome as written and raised.
  template <typename Call>
  Outcome Run(Call call) {
    // Errors are cleared here and Out() sets the mark just before the call, so nothing from an
    // earlier slot call can enter this outcome.
    host_.errors.clear();
    call(Out());
    Outcome o;
    if (OutBits() != kUntouched) o.value = OutValue();
    o.errors = host_.errors;
    return o;
  }

  static void Compare(const Outcome& got, const Outcome& expected) {
    // Must come before the values are read: only when both sides agree on having one may
    // *got.value be used. A failed ASSERT leaves Compare alone, and the calling test goes on.
    ASSERT_EQ(got.value.has_value(), expected.value.has_value());
    if (expected.value) {
      ASSERT_EQ(Delivered(*got.value), Delivered(*expected.value))
          << "got " << *got.value << ", the steps give " << *expected.value;
      // The check above folds NaNs on both sides and would accept any NaN from the slot. This one
      // requires the slot's own bits to be the delivered pattern already.
      ASSERT_EQ(Bits(*got.value), Delivered(*got.value)) << "a NaN not delivered as the one NaN";
    }
    ASSERT_EQ(got.errors, expected.errors);
  }
};

TEST_F(FinanceWrittenSteps, AnnuityFunctions) {
  Arguments args(20261224);
  const NumrtAnnuityFn fv = AnnuitySlot(NUMRT_SLOT_FUTURE_VALUE);
  const NumrtAnnuityFn pv = AnnuitySlot(NUMRT_SLOT_PRESENT_VALUE);
  const NumrtAnnuityFn pmt = AnnuitySlot(NUMRT_SLOT_PAYMENT);
  const NumrtAnnuityFn nper = AnnuitySlot(NUMRT_SLOT_PERIOD_COUNT);
  for (int trial = 0; trial < kTrials; ++trial) {
    // Initializers in one declaration run from left to right, so the draws have a fixed order. As
    // arguments of a single function call they would not.
    double rate = args.Rate(), count = args.Count(), a = args.Amount(), b = args.Amount();
    // A payment that matches the loan now and then, so that PeriodCount
    // meets ratios near 1 and whole answers.
    double c = args.Pick(4) == 0 ? PaymentSteps(rate, count, a, b, 0) : args.Amount();
    const int32_t type = args.Type();
    SCOPED_TRACE(::testing::Message() << "rate " << rate << " count " << count << " amounts " << a
                                      << ", " << b << ", " << c << " type " << type);
    Compare(Run([&](double* out) { fv(inst(), &rate, &count, &c, &a, type, out); }),
            Wrote(FutureValueSteps(rate, count, c, a, type)));
    Compare(Run([&](double* out) { pv(inst(), &rate, &count, &c, &b, type, out); }),
            Wrote(PresentValueSteps(rate, count, c, b, type)));
    Compare(Run([&](double* out) { pmt(inst(), &rate, &count, &a, &b, type, out); }),
            Wrote(PaymentSteps(rate, count, a, b, type)));
    Compare(Run([&](double* out) { nper(inst(), &rate, &c, &a, &b, type, out); }),
            Wrote(PeriodCountSteps(rate, c, a, b, type)));
  }
}

TEST_F(FinanceWrittenSteps, PaymentParts) {
  Arguments args(20261225);
  const NumrtAnnuityPeriodFn interest = AnnuityPeriodSlot(NUMRT_SLOT_INTEREST_PAYMENT);
  const NumrtAnnuityPeriodFn principal = AnnuityPeriodSlot(NUMRT_SLOT_PRINCIPAL_PAYMENT);
  for (int trial = 0; trial < kTrials; ++trial) {
    double rate = args.Rate(), per = args.Period(), count = args.Count();
    // Two times in three the future value is 0, the plain loan that is fully repaid.
    double present = args.Amount(), future = args.Pick(3) == 0 ? args.Amount() : 0.0;
    const int32_t type = args.Type();
    SCOPED_TRACE(::testing::Message() << "rate " << rate << " per " << per << " nper " << count
                                      << " pv " << present << " fv " << future << " type " << type);
    Compare(Run([&](double* out) {
              interest(inst(), &rate, &per, &count, &present, &future, type, out);
            }),
            Wrote(InterestPaymentSteps(rate, per, count, present, future, type)));
    Compare(Run([&](double* out) {
              principal(inst(), &rate, &per, &count, &present, &future, type, out);
            }),
            Wrote(PrincipalPaymentSteps(rate, per, count, present, future, type)));
  }
}

TEST_F(FinanceWrittenSteps, CashFlowFunctions) {
  Arguments args(20261226);
  const auto npv = Slot<NumrtNetPresentValueFn>(NUMRT_SLOT_NET_PRESENT_VALUE);
  const auto irr = Slot<NumrtInternalRateOfReturnFn>(NUMRT_SLOT_INTERNAL_RATE_OF_RETURN);
  const auto mirr =
      Slot<NumrtModifiedInternalRateOfReturnFn>(NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN);
  for (int trial = 0; trial < kTrials; ++trial) {
    const std::vector<double> flows = args.Flows();
    const HostArray values(flows);
    double rate = args.Rate(), reinvest = args.Rate();
    // A third of the estimates are set to 0 to exercise the replacement of a zero estimate.
    double estimate = args.Pick(3) == 0 ? 0.0 : args.Rate();
    SCOPED_TRACE(::testing::Message() << flows.size() << " flows, rate " << rate << " reinvest "
                                      << reinvest << " estimate " << estimate);
    Compare(Run([&](double* out) { npv(inst(), &rate, values.data(), out); }),
            Wrote(DiscountedSumSteps(rate, flows)));
    Compare(Run([&](double* out) { irr(inst(), values.data(), &estimate, out); }),
            InternalRateOfReturnSteps(flows, estimate));
    Compare(Run([&](double* out) { mirr(inst(), values.data(), &rate, &reinvest, out); }),
            Wrote(ModifiedInternalRateOfReturnSteps(flows, rate, reinvest)));
  }
}

TEST_F(FinanceWrittenSteps, RatePerPeriod) {
  Arguments args(20261227);
  const auto solve = Slot<NumrtRatePerPeriodFn>(NUMRT_SLOT_RATE_PER_PERIOD);
  for (int trial = 0; trial < kTrials; ++trial) {
    double count = args.Count(), present = args.Amount(), future = args.Amount();
    const int32_t type = args.Type();
    // Half the time a payment that some rate repays, so that searches
    // converge as well as fail.
    const double truth = args.Rate();
    // For type 0 or 1 and an ordinary truth, this payment brings AnnuityBalanceSteps close to 0 at
    // that rate, so a root exists, though the search may still miss it from its estimate.
    double payment =
        args.Pick(2) == 0 ? PaymentSteps(truth, count, present, future, type) : args.Amount();
    double estimate = args.Pick(3) == 0 ? 0.0 : args.Rate();
    SCOPED_TRACE(::testing::Message()
                 << "nper " << count << " pmt " << payment << " pv " << present << " fv " << future
                 << " type " << type << " estimate " << estimate);
    Compare(Run([&](double* out) {
              solve(inst(), &count, &payment, &present, &future, type, &estimate, out);
            }),
            RatePerPeriodSteps(count, payment, present, future, type, estimate));
  }
}

TEST_F(FinanceWrittenSteps, Depreciation) {
  Arguments args(20261228);
  const auto ddb = Slot<NumrtDoubleDecliningBalanceFn>(NUMRT_SLOT_DOUBLE_DECLINING_BALANCE);
  const auto sln = Slot<NumrtStraightLineDepreciationFn>(NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION);
  const auto syd = Slot<NumrtSumOfYearsDepreciationFn>(NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION);
  for (int trial = 0; trial < kTrials; ++trial) {
    // Mostly valid assets, whose periods run to just past their life.
    double cost = args.Pick(6) == 0 ? args.Amount() : 100.0 * args.Pick(200);
    double salvage = args.Pick(6) == 0 ? args.Amount() : cost * 0.01 * args.Pick(60);
    double life = args.Pick(6) == 0 ? args.Count() : 1.0 + args.Pick(40);
    // Life runs from 1 to 40 and period from 1 to 42, so some periods pass the end of life: the
    // declining balance must refuse those, while sum of years still writes a value.
    double period = args.Pick(6) == 0 ? args.Period() : 1.0 + args.Pick(42);
    // Half periods give Power a fractional exponent, which is a NaN when factor exceeds life and
    // the base turns negative.
    if (args.Pick(4) == 0) period = period + 0.5;
    double factor = args.Pick(6) == 0 ? args.Count() : 1.0 + 0.5 * args.Pick(6);
    SCOPED_TRACE(::testing::Message() << "cost " << cost << " salvage " << salvage << " life "
                                      << life << " period " << period << " factor " << factor);
    Compare(Run([&](double* out) { ddb(inst(), &cost, &salvage, &life, &period, &factor, out); }),
            DoubleDecliningBalanceSteps(cost, salvage, life, period, factor));
    Compare(Run([&](double* out) { sln(inst(), &cost, &salvage, &life, out); }),
            Wrote(StraightLineSteps(cost, salvage, life)));
    Compare(Run([&](double* out) { syd(inst(), &cost, &salvage, &life, &period, out); }),
            Wrote(SumOfYearsSteps(cost, salvage, life, period)));
  }
}

}  // namespace
}  // namespace numrt::testing
