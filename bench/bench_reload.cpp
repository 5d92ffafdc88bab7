// RELOAD documents: full load and save of a large generated document beside
// a plain read of the same file, and a lazy load that reads one record.
//
// Then the large case beside its peer: a document of 1.5 million nodes
// (about 25 MB) loaded whole and saved again, against "cp" of the file,
// with the ratio ("ours_per_peer").
//
// The document: a root with 4000 "record" children, each with 40 fields of
// mixed types and a nested list of 10 entries (about 210 000 nodes). A save
// includes flushing the file to the disk, except into the run's temporary
// folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/os.h"
#include "peer_ratio.h"
#include "storage/folders.h"
#include "storage/reload.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecords = 4000;

// The benchmark's folder, removed at exit.
struct TempFolder {
  fs::path dir = fs::temp_directory_path() / ("bench_reload_" + std::to_string(get_process_id()));
  TempFolder() { fs::create_directories(dir); }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const std::string& document_path() {
  static TempFolder folder;
  static const std::string path = [] {
    std::string file = (folder.dir / "large.reld").string();
    Reload::Doc* doc = Reload::CreateDocument();
    Reload::Node* root = Reload::createnode(doc, "records");
    Reload::setrootnode(doc, root);
    for (int r = 0; r < kRecords; r++) {
      Reload::Node* rec = Reload::appendchildnode(root, "record", r);
      for (int f = 0; f < 40; f++) {
        std::string name = "field" + std::to_string(f);
        switch (f % 4) {
          case 0: Reload::appendchildnode(rec, name, r * 1000 + f); break;
          case 1: Reload::appendchildnode(rec, name, r * 0.25 + f); break;
          case 2: Reload::appendchildnode(rec, name, "text of record " + std::to_string(r)); break;
          default: Reload::appendchildnode(rec, name, int64_t{1} << (f % 60)); break;
        }
      }
      Reload::Node* list = Reload::appendchildnode(rec, "list");
      for (int i = 0; i < 10; i++) Reload::appendchildnode(list, "entry", i);
    }
    Reload::SerializeBin(file, doc);
    Reload::FreeDocument(doc);
    return file;
  }();
  return path;
}

int64_t file_size() { return static_cast<int64_t>(fs::file_size(document_path())); }

void BM_PlainRead(benchmark::State& state) {
  const std::string& path = document_path();
  std::vector<char> buffer(static_cast<size_t>(file_size()));
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(got);
  }
  state.SetBytesProcessed(state.iterations() * file_size());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_FullLoad(benchmark::State& state) {
  const std::string& path = document_path();
  for (auto _ : state) {
    Reload::Doc* doc = Reload::loaddocument(path, Reload::optLoadWhole);
    benchmark::DoNotOptimize(doc);
    Reload::FreeDocument(doc);
  }
  state.SetBytesProcessed(state.iterations() * file_size());
}
BENCHMARK(BM_FullLoad)->Unit(benchmark::kMillisecond);

// Opens the document lazily and reads one field of one record in the middle:
// only the root's level and that record's level are read from the file.
void BM_LazyLoadOneRecord(benchmark::State& state) {
  const std::string& path = document_path();
  for (auto _ : state) {
    Reload::Doc* doc = Reload::loaddocument(path);
    Reload::Node* rec =
        Reload::FindChildByInteger(Reload::DocumentRoot(doc), kRecords / 2, "record");
    benchmark::DoNotOptimize(Reload::GetChildInteger(rec, "field8"));
    Reload::FreeDocument(doc);
  }
}
BENCHMARK(BM_LazyLoadOneRecord)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
  const std::string& path = document_path();
  Reload::Doc* doc = Reload::loaddocument(path, Reload::optLoadWhole);
  std::string out = path + ".out";
  for (auto _ : state) {
    benchmark::DoNotOptimize(Reload::SerializeBin(out, doc));
  }
  Reload::FreeDocument(doc);
  fs::remove(out);
  state.SetBytesProcessed(state.iterations() * file_size());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

// Saves in wall-clock time, synced (a save, a setting) and into the run's
// temporary folder, whose files (the map states written as a battle starts,
// for one) die with the run and are written without the sync: the pair
// shows what the syncs cost.
void save_in_real_time(benchmark::State& state, bool into_run_tmpdir) {
  const std::string& path = document_path();
  Reload::Doc* doc = Reload::loaddocument(path, Reload::optLoadWhole);
  const std::string saved_tmpdir = tmpdir;
  const std::string folder = fs::path(path).parent_path().string() + "/";
  tmpdir = into_run_tmpdir ? folder : "";
  const std::string out = folder + "map0_l.reld.tmp";
  for (auto _ : state) {
    benchmark::DoNotOptimize(Reload::SerializeBin(out, doc));
  }
  tmpdir = saved_tmpdir;
  Reload::FreeDocument(doc);
  fs::remove(out);
  state.SetBytesProcessed(state.iterations() * file_size());
}
void BM_SaveSynced(benchmark::State& state) { save_in_real_time(state, false); }
void BM_SaveIntoRunTmpdir(benchmark::State& state) { save_in_real_time(state, true); }
BENCHMARK(BM_SaveSynced)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveIntoRunTmpdir)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10 000 records of 149 fields and themselves: 1.5 million nodes.
constexpr int kLargeRecords = 10000;
constexpr int kLargeFields = 149;

const std::string& large_document_path() {
  static TempFolder folder;
  static const std::string path = [] {
    std::string file = (folder.dir / "huge.reld").string();
    Reload::Doc* doc = Reload::CreateDocument();
    Reload::Node* root = Reload::createnode(doc, "records");
    Reload::setrootnode(doc, root);
    for (int r = 0; r < kLargeRecords; r++) {
      Reload::Node* rec = Reload::appendchildnode(root, "record", r);
      for (int f = 0; f < kLargeFields; f++) {
        const std::string name = "f" + std::to_string(f % 37);
        switch (f % 5) {
          case 0: Reload::appendchildnode(rec, name, f); break;
          case 1: Reload::appendchildnode(rec, name, r * 1000 + f); break;
          case 2: Reload::appendchildnode(rec, name, "text " + std::to_string(r % 1000) + " of a record"); break;
          case 3: Reload::appendchildnode(rec, name, r * 0.5); break;
          default: Reload::appendchildnode(rec, name, int64_t{r} << 20); break;
        }
      }
    }
    Reload::SerializeBin(file, doc);
    Reload::FreeDocument(doc);
    return file;
  }();
  return path;
}

void BM_LargeLoadAndSave(benchmark::State& state) {
  const std::string& path = large_document_path();
  const std::string out = path + ".saved";
  double total = 0;
  for (auto _ : state) {
    total += peer_ratio::seconds([&] {
      Reload::Doc* doc = Reload::loaddocument(path, Reload::optLoadWhole);
      benchmark::DoNotOptimize(Reload::SerializeBin(out, doc));
      Reload::FreeDocument(doc);
    });
  }
  fs::remove(out);
  peer_ratio::record_ours("reload", total, state);
  state.counters["MB"] = double(fs::file_size(path)) / 1e6;
  state.SetBytesProcessed(state.iterations() * int64_t(fs::file_size(path)));
}
BENCHMARK(BM_LargeLoadAndSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargeLoadOnly(benchmark::State& state) {
  const std::string& path = large_document_path();
  for (auto _ : state) {
    Reload::Doc* doc = Reload::loaddocument(path, Reload::optLoadWhole);
    benchmark::DoNotOptimize(doc);
    Reload::FreeDocument(doc);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(fs::file_size(path)));
}
BENCHMARK(BM_LargeLoadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargeCopyWithCp(benchmark::State& state) {
  const std::string& path = large_document_path();
  const std::string command = "cp '" + path + "' '" + path + ".copy'";
  double total = 0;
  for (auto _ : state) {
    int rc = 0;
    total += peer_ratio::seconds([&] { rc = std::system(command.c_str()); });
    if (rc != 0) {
      state.SkipWithError("cp failed");
      return;
    }
  }
  fs::remove(path + ".copy");
  peer_ratio::report_peer("reload", total, state);
  state.SetBytesProcessed(state.iterations() * int64_t(fs::file_size(path)));
}
BENCHMARK(BM_LargeCopyWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
