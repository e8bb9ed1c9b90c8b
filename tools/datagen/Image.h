// Pictures being drawn: premultiplied RGBA in floats, filled by shapes whose
// edges are coverage-sampled, painted with gradients, blurred into soft
// shadows and laid over one another. Everything here is deterministic, so one
// set of inputs always gives the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

// A straight (not premultiplied) colour; components 0 to 1.
struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with the alpha given.
Colour Rgb(std::uint32_t rgb, float alpha = 1.0f);
Colour Mix(const Colour& a, const Colour& b, float t);
// Each colour channel times f, alpha kept.
Colour Scale(const Colour& c, float f);
Colour WithAlpha(const Colour& c, float alpha);

// A premultiplied pixel.
struct Pixel {
  float r = 0, g = 0, b = 0, a = 0;
};

// Where a shape is: the signed distance in pixels from (x, y) to its edge,
// negative inside, and a box that holds all of it. Distances must not grow
// faster than the true distance, so that a pixel far from the edge can be
// told inside or outside at once.
struct Shape {
  std::function<float(float x, float y)> distance;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  float operator()(float x, float y) const { return distance(x, y); }
};
// What colour a shape is filled with at (x, y).
using Paint = std::function<Colour(float x, float y)>;

Paint Solid(const Colour& c);
// From c0 at (x0, y0) to c1 at (x1, y1), constant across.
Paint Linear(float x0, float y0, const Colour& c0, float x1, float y1, const Colour& c1);
// Several stops along one line: positions 0 to 1 in order.
Paint LinearStops(float x0, float y0, float x1, float y1,
                  std::vector<std::pair<float, Colour>> stops);
// c0 at the centre to c1 at the radius and beyond.
Paint Radial(float cx, float cy, float radius, const Colour& c0, const Colour& c1);

class Image {
 public:
  Image() = default;
  Image(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Pixel& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  const Pixel& At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

  // The shape's coverage of each pixel times the paint, laid over what is
  // there. A pixel whose centre lies more than a pixel from the edge is
  // decided by its centre; the others are sampled on an 8 x 8 grid.
  void Fill(const Shape& shape, const Paint& paint, float opacity = 1.0f);
  // The same with the coverage alone: the paint's alpha is replaced by it.
  void Cover(const Shape& shape, float opacity = 1.0f);
  // Another picture laid over this one with its top-left corner at (x, y).
  void Draw(const Image& src, int x, int y, float opacity = 1.0f);
  // Only where `mask` (same size) has alpha: the picture's alpha times it.
  void MaskBy(const Image& mask);
  // Every pixel's colour replaced by c, alpha kept (for shadows and glows).
  void Tint(const Colour& c);
  // Gaussian blur of the premultiplied pixels.
  void Blur(float sigma);
  // Colours times f (a premultiplied pixel stays valid for f <= 1).
  void Multiply(float f);

  // Bilinear sample at a position in pixels, transparent outside.
  Pixel Sample(float x, float y) const;
  // Samples the box around (x, y) of the given half size on a grid.
  Pixel SampleBox(float x, float y, float half, int grid) const;

  // The part of the picture from (x, y) of the given size.
  Image Crop(int x, int y, int width, int height) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<Pixel> pixels_;
};

// Lays src over dst: dst = src + dst x (1 - src alpha).
void Over(Pixel& dst, const Pixel& src);
Pixel Premultiply(const Colour& c, float coverage);

// Shapes, all in pixels.
Shape RoundedBox(float x0, float y0, float x1, float y1, float radius);
Shape Circle(float cx, float cy, float radius);
// A line from (x0, y0) to (x1, y1) of the given half width, with round ends.
Shape Capsule(float x0, float y0, float x1, float y1, float halfWidth);
// A closed polygon (any winding, may be concave).
Shape Polygon(std::vector<std::pair<float, float>> points);
Shape Union(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
// The shape grown outwards by d pixels (shrunk for negative d).
Shape Grow(Shape s, float d);
Shape Translate(Shape s, float dx, float dy);

// A soft shadow of the shape: its coverage blurred, tinted and laid over the
// picture at the given offset, before the shape itself is drawn.
void DropShadow(Image& image, const Shape& shape, float dx, float dy, float sigma,
                const Colour& colour);
// Dark inside the shape's edge: what lies outside the shape, blurred, offset
// and kept only inside the shape.
void InnerShadow(Image& image, const Shape& shape, float dx, float dy, float sigma,
                 const Colour& colour);

// A hash of integers made into 0 to 1, for deterministic grain.
float Noise(int x, int y, int seed);

}  // namespace datagen
