// numrt.Runtime: the financial functions (slots 67-79), numbers as the
// Doubles they take, cash flows as a host array.
#include <pybind11/numpy.h>

#include <array>
#include <cstring>
#include <vector>

#include "numrt/host_array.h"
#include "runtime_methods.h"

namespace numrt::python {

namespace {

using refhost::HostArray;

// Gathers the cash flows in iteration order into one contiguous buffer. A float64 NumPy array is
// copied in bulk; anything else is converted element by element. An empty input gives an empty
// vector.
std::vector<double> CashFlows(Runtime& rt, py::handle values) {
  std::vector<double> out;
  if (py::isinstance<py::array>(values) &&
      py::str(values.attr("dtype")).cast<std::string>() == "float64") {
    // c_style makes a packed row-major copy where the source is strided, so data() to data() +
    // size() is a valid range. The slice x[::2] of six values becomes a block of three; a
    // two-dimensional array is flattened row by row.
    py::array_t<double, py::array::c_style | py::array::forcecast> a(values.cast<py::array>());
    out.assign(a.data(), a.data() + a.size());
    return out;
  }
  for (py::handle v : values) out.push_back(rt.ToDouble(ToNumber(v)));
  return out;
}

// The numeric value of an argument as the Double the finance slots take.
double D(Runtime& rt, py::handle v) { return rt.ToDouble(ToNumber(v)); }

}  // namespace

// Registers the methods in a common shape: the Python arguments are first turned into Doubles held
// in locals, then the callable given to Scalar passes their addresses to the slot and returns what
// the slot wrote to out. The locals have to outlive that call, since the slot reads the amounts
// through pointers. out starts at 0, so it is defined even if the slot writes nothing.
void DefineFinance(RuntimeClass& c) {
  // Financial functions (slots 67-79): numbers as the Doubles they take.
  using A = py::arg;
  // Four amounts and the timing flag (type 1: payments at the start of periods).
  const auto annuity = [&c](const char* name, int slot, std::array<const char*, 4> names,
                            const char* doc) {
    // slot is captured by value because the method is called long after this helper has returned.
    // The temporary string from SlotDoc is enough, as pybind11 copies the docstring inside def.
    c.def(
        name,
        [slot](Runtime& rt, py::object p0, py::object p1, py::object p2, py::object p3,
               int32_t type) {
          // The order of a is the order of names, as the slot knows the amounts by position.
          // fv(0.05, 10, -100) gives {0.05, 10, -100, 0} with type 0: the missing fourth amount
          // takes the default 0.0 and goes through D like the others.
          const double a[4] = {D(rt, p0), D(rt, p1), D(rt, p2), D(rt, p3)};
          return Scalar(rt, [&] {
            double out = 0;
            rt.Slot<NumrtAnnuityFn>(slot)(rt.instance(), &a[0], &a[1], &a[2], &a[3], type, &out);
            return out;
          });
        },
        A(names[0]), A(names[1]), A(names[2]), A(names[3]) = 0.0, A("type") = 0,
        SlotDoc(doc, slot).c_str());
  };
  // The names must stand in the order the slot reads its pointers: swapping two of them would
  // still compile and would exchange the amounts of keyword callers. The last name is the one that
  // may be left out.
  annuity("fv", NUMRT_SLOT_FUTURE_VALUE, {"rate", "nper", "pmt", "pv"},
          "Future value of an annuity ({slots}).");
  annuity("pv", NUMRT_SLOT_PRESENT_VALUE, {"rate", "nper", "pmt", "fv"},
          "Present value of an annuity ({slots}).");
  annuity("pmt", NUMRT_SLOT_PAYMENT, {"rate", "nper", "pv", "fv"}, "Payment per period ({slots}).");
  annuity("nper", NUMRT_SLOT_PERIOD_COUNT, {"rate", "pmt", "pv", "fv"},
          "Number of periods ({slots}).");
  // The parts of one payment: rate, period, periods, present and future value, timing.
  const auto paymentPart = [&c](const char* name, int slot, const char* doc) {
    // Same shape as annuity with one more amount. The function type must fit both slots registered
    // below, since the slot number alone does not tell the compiler the signature.
    c.def(
        name,
        [slot](Runtime& rt, py::object rate, py::object per, py::object nper, py::object pv,
               py::object fv, int32_t type) {
          const double a[5] = {D(rt, rate), D(rt, per), D(rt, nper), D(rt, pv), D(rt, fv)};
          return Scalar(rt, [&] {
            double out = 0;
            rt.Slot<NumrtAnnuityPeriodFn>(slot)(rt.instance(), &a[0], &a[1], &a[2], &a[3], &a[4],
                                                type, &out);
            return out;
          });
        },
        A("rate"), A("per"), A("nper"), A("pv"), A("fv") = 0.0, A("type") = 0,
        SlotDoc(doc, slot).c_str());
  };
  paymentPart("ipmt", NUMRT_SLOT_INTEREST_PAYMENT, "Interest part of payment `per` ({slots}).");
  paymentPart("ppmt", NUMRT_SLOT_PRINCIPAL_PAYMENT, "Principal part of payment `per` ({slots}).");
  c.def(
      "rate",
      [](Runtime& rt, py::object nper, py::object pmt, py::object pv, py::object fv, int32_t type,
         py::object guess) {
        const double a[5] = {D(rt, nper), D(rt, pmt), D(rt, pv), D(rt, fv), D(rt, guess)};
        return Scalar(rt, [&] {
          double out = 0;
          // guess sits at a[4] but is passed after type: the slot takes the four amounts, the
          // timing flag and then the guess. rate(12, -90, 1000) sends 12, -90, 1000 and 0, then 0
          // for type and 0.1.
          rt.Slot<NumrtRatePerPeriodFn>(NUMRT_SLOT_RATE_PER_PERIOD)(
              rt.instance(), &a[0], &a[1], &a[2], &a[3], type, &a[4], &out);
          return out;
        });
      },
      A("nper"), A("pmt"), A("pv"), A("fv") = 0.0, A("type") = 0, A("guess") = 0.1,
      SlotDoc("Interest rate per period ({slots}).", NUMRT_SLOT_RATE_PER_PERIOD).c_str());
  c.def(
      "npv",
      [](Runtime& rt, py::object rate, py::object values) {
        const double r = D(rt, rate);
        // A named local rather than a temporary, so the array is still alive when the slot reads
        // flows.data() inside the callable.
        const HostArray flows(CashFlows(rt, values));
        return Scalar(rt, [&] {
          double out = 0;
          rt.Slot<NumrtNetPresentValueFn>(NUMRT_SLOT_NET_PRESENT_VALUE)(rt.instance(), &r,
                                                                        flows.data(), &out);
          return out;
        });
      },
      A("rate"), A("values"),
      SlotDoc("Net present value of cash flows at the ends of periods ({slots}).",
              NUMRT_SLOT_NET_PRESENT_VALUE)
          .c_str());
  c.def(
      "irr",
      [](Runtime& rt, py::object values, py::object guess) {
        const double g = D(rt, guess);
        const HostArray flows(CashFlows(rt, values));
        return Scalar(rt, [&] {
          double out = 0;
          rt.Slot<NumrtInternalRateOfReturnFn>(NUMRT_SLOT_INTERNAL_RATE_OF_RETURN)(
              rt.instance(), flows.data(), &g, &out);
          return out;
        });
      },
      A("values"), A("guess") = 0.1,
      SlotDoc("Internal rate of return of cash flows ({slots}).",
              NUMRT_SLOT_INTERNAL_RATE_OF_RETURN)
          .c_str());
  c.def(
      "mirr",
      [](Runtime& rt, py::object values, py::object financeRate, py::object reinvestRate) {
        const double f = D(rt, financeRate), r = D(rt, reinvestRate);
        const HostArray flows(CashFlows(rt, values));
        return Scalar(rt, [&] {
          double out = 0;
          rt.Slot<NumrtModifiedInternalRateOfReturnFn>(NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN)(
              rt.instance(), flows.data(), &f, &r, &out);
          return out;
        });
      },
      A("values"), A("finance_rate"), A("reinvest_rate"),
      SlotDoc("Modified internal rate of return ({slots}).",
              NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN)
          .c_str());
  c.def(
      "ddb",
      [](Runtime& rt, py::object cost, py::object salvage, py::object life, py::object period,
         py::object factor) {
        // With the default factor 2 this is the double-declining method. ddb(1000, 100, 5, 1)
        // fills a with {1000, 100, 5, 1, 2}.
        const double a[5] = {D(rt, cost), D(rt, salvage), D(rt, life), D(rt, period),
                             D(rt, factor)};
        return Scalar(rt, [&] {
          double out = 0;
          rt.Slot<NumrtDoubleDecliningBalanceFn>(NUMRT_SLOT_DOUBLE_DECLINING_BALANCE)(
              rt.instance(), &a[0], &a[1], &a[2], &a[3], &a[4], &out);
          return out;
        });
      },
      A("cost"), A("salvage"), A("life"), A("period"), A("factor") = 2.0,
      SlotDoc("Declining-balance depreciation ({slots}).", NUMRT_SLOT_DOUBLE_DECLINING_BALANCE)
          .c_str());
  c.def(
      "sln",
      [](Runtime& rt, py::object cost, py::object salvage, py::object life) {
        // No period is asked for, since straight-line depreciation does not vary with it: cost
        // 1000, salvage 100 and life 5 mean (1000 - 100) / 5 = 180 per period.
        const double a[3] = {D(rt, cost), D(rt, salvage), D(rt, life)};
        return Scalar(rt, [&] {
          double out = 0;
          rt.Slot<NumrtStraightLineDepreciationFn>(NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION)(
              rt.instance(), &a[0], &a[1], &a[2], &out);
          return out;
        });
      },
      A("cost"), A("salvage"), A("life"),
      SlotDoc("Straight-line depreciation per period ({slots}).",
              NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION)
          .c_str());
  c.def(
      "syd",
      [](Runtime& rt, py::object cost, py::object salvage, py::object life, py::object period) {
        // Here the period matters, as the share falls over the life: with life 5 the digits sum to
        // 15, and period 1 takes 5/15 of cost minus salvage.
        const double a[4] = {D(rt, cost), D(rt, salvage), D(rt, life), D(rt, period)};
        return Scalar(rt, [&] {
          double out = 0;
          rt.Slot<NumrtSumOfYearsDepreciationFn>(NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION)(
              rt.instance(), &a[0], &a[1], &a[2], &a[3], &out);
          return out;
        });
      },
      A("cost"), A("salvage"), A("life"), A("period"),
      SlotDoc("Sum-of-years'-digits depreciation ({slots}).", NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION)
          .c_str());
}

}  // namespace numrt::python
