// The software elementary functions on Double values.  Each result is
// defined by the order of its steps, not by correct rounding, so that every
// machine computes the same bits.
#pragma once

namespace numrt {

double NaturalLog(double x);
double Exponential(double x);
double SquareRoot(double x);  // through NaturalLog and Exponential
double Power(double x, double y);

double Sine(double x);
double Cosine(double x);
double Tangent(double x);
double ArcTangent(double x);

}  // namespace numrt
