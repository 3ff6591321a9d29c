// Writing and reading 100,000 small objects through object streams, in
// memory and through a file.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tv/Factory.h"
#include "tv/File.h"
#include "tv/io/FileStream.h"
#include "tv/io/Stream.h"

namespace {

constexpr int object_count = 100000;

struct Point : talvo::io::Object {
  std::int32_t x = 0;
  std::int32_t y = 0;
  float weight = 0;
  void save(talvo::io::OStream& s) const override {
    s.write_value(x);
    s.write_value(y);
    s.write_value(weight);
  }
  void load(talvo::io::IStream& s) override {
    s.read_value(x);
    s.read_value(y);
    s.read_value(weight);
  }
};

const talvo::PersistentClass<Point> point_class("class bench::Point");

std::vector<Point> make_points() {
  std::vector<Point> points(object_count);
  for (int i = 0; i < object_count; ++i) {
    points[i].x = i;
    points[i].y = -i;
    points[i].weight = float(i) * 0.5f;
  }
  return points;
}

void write_points(talvo::io::OStream& out, const std::vector<Point>& points) {
  for (const Point& p : points) out.write_object(&p);
}

void read_points(talvo::io::IStream& in) {
  for (int i = 0; i < object_count; ++i) {
    std::unique_ptr<Point> p(in.read_object_as<Point>());
    benchmark::DoNotOptimize(p.get());
  }
}

std::string temp_path() {
  return (std::filesystem::temp_directory_path() / "object_stream_bench.sav").string();
}

void BM_WriteMemory(benchmark::State& state) {
  const auto points = make_points();
  for (auto _ : state) {
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    out.write_header();
    write_points(out, points);
    benchmark::DoNotOptimize(buffer.str().size());
  }
  state.SetItemsProcessed(state.iterations() * object_count);
}

void BM_ReadMemory(benchmark::State& state) {
  const auto points = make_points();
  std::stringbuf source(std::ios::out | std::ios::binary);
  {
    talvo::io::OStream out(&source, nullptr);
    out.write_header();
    write_points(out, points);
  }
  const std::string bytes = source.str();
  for (auto _ : state) {
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream in(&buffer, nullptr);
    in.read_header();
    read_points(in);
  }
  state.SetItemsProcessed(state.iterations() * object_count);
}

void BM_WriteFile(benchmark::State& state) {
  const auto points = make_points();
  const std::string path = temp_path();
  for (auto _ : state) {
    talvo::io::OFStream out(path.c_str(), talvo::open_write | talvo::open_truncate, 0xD);
    write_points(out, points);
    out.close();
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * object_count);
}

void BM_ReadFile(benchmark::State& state) {
  const auto points = make_points();
  const std::string path = temp_path();
  {
    talvo::io::OFStream out(path.c_str(), talvo::open_write | talvo::open_truncate, 0xD);
    write_points(out, points);
  }
  for (auto _ : state) {
    talvo::io::IFStream in(path.c_str(), talvo::open_read, 0xD);
    read_points(in);
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * object_count);
}

BENCHMARK(BM_WriteMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

}  // namespace
