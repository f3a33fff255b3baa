// Replaying a recording: the raw call lines that the recorder writes
// (libnumrt_record, docs/porting.md), one library instance per recorded
// instance, each call made again with the same operand bytes and compared
// bit for bit with what was recorded.
//
//   % ID new [x:allocate/1] => ok|null ;
//   % ID SLOT OPERAND... [x:KIND/N...] [s:SEED] => RESULT... [e:N,N...] ;
//
// The operands follow the slot's arguments (frame/slot_names.h,
// kSlotArguments):
//   l:HHHHHHHH              a 32-bit word (a Long, a Single's bits, a flag)
//   d:HHHHHHHHHHHHHHHH      the 8 bytes an operand pointer points to; d:null
//   t:"..."                 a text (\uXXXX for anything outside printable
//                           ASCII, the blank, the quote and the backslash);
//                           t:null; t:unreadable (its length was negative)
//   D:Y/M/D/h/m/s           a date; D:null; D:unreadable
//   a:DIMS/LOW/HIGH/H.../H  a cash-flow array: its header, then its
//                           elements' bits
//   tw:HHHHHHHH             the TypeWord
//   o:H... ot:null|text od:null|date   the result location before the call
//   x:KIND/N                a failure point: the N-th host call of KIND
//                           (allocate, createString, createDate, createObject,
//                           getLocaleInfo) during the call made nothing
//   s:SEED                  NextRandom on an unseeded instance: the seed
//                           the clock gave, as the generator's state
// and the results:
//   r:HHHHHHHH  what the slot returned (where that is its result)
//   w:H...      the result location after the call (8 bytes)
//   T:"..."|T:null|T:kept   the text result (kept: the location's own text)
//   D:...|D:null|D:kept     the date result
//   e:N,N       the runtime errors raised, in order
// A line that does not end in " ;" is cut, and refused like any other
// damaged line.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "numrt/numrt.h"
#include "numrt/reference_host.h"

namespace numrt::expression {

inline constexpr char kRecordedCallMark = '%';

class Replay {
 public:
  // `withReferenceHost`: the recorded host's failure points are left out
  // (the caller leaves out its @locale lines), so that the replay shows
  // what the recorded host's difference changed.
  Replay(NumrtConstructorFn constructor, refhost::ReferenceHost& host, bool withReferenceHost);
  ~Replay();
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  // Replays one line.  A damaged line gives false with *damage saying
  // what (and at which column); a call that differs gives true with
  // *difference set; else true and both empty.
  bool Check(const std::string& line, std::string* difference, std::string* damage);

  int64_t calls = 0;          // call lines replayed, creations included
  int64_t differ = 0;         // of them, those that differ
  int64_t notComparable = 0;  // made, but with nothing to compare (see the report)

 private:
  NumrtConstructorFn constructor_;
  refhost::ReferenceHost& host_;
  bool withReferenceHost_;
  std::map<uint32_t, NumrtLibInstance*> instances_;
};

}  // namespace numrt::expression
