# Set-up, build and test on a Debian machine. `make run` and `make test`
# install whatever Debian packages are missing first.

DEB_PACKAGES := cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev imagemagick curl libsdl1.2-dev xvfb xauth liblodepng-dev xdotool libsdl-mixer1.2-dev libjpeg-turbo-progs lua5.4 gifsicle libxfixes-dev
JOBS ?= $(shell nproc)
ARGS ?=
# `make fuzz`: clang's libFuzzer, and how long each harness runs. Debian's
# default clang (14) lacks the std::source_location built-in that the
# errors header needs with this libstdc++, so the fuzz build names clang 16.
FUZZ_CLANG := 16
FUZZ_PACKAGES := clang-$(FUZZ_CLANG) libclang-rt-$(FUZZ_CLANG)-dev
FUZZ_SECONDS ?= 60

.PHONY: all deps build run test bench fuzz clean

all: build

deps:
	@missing=""; \
	for p in $(DEB_PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:$$missing"; \
	  sudo=""; [ "$$(id -u)" = 0 ] || sudo=sudo; \
	  $$sudo apt-get update -q && \
	  DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -q --no-install-recommends $$missing; \
	fi

# The player, and enginetool, which writes the demo game that `make run`
# plays when no game is given (make run ARGS="my.rpg" plays another).
build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS) --target quendaro-game enginetool

DEMO_DIR := build/demo
run: build
	@if [ -z "$(ARGS)" ]; then \
	  ./build/tests/tools/enginetool/enginetool make-game $(DEMO_DIR) >/dev/null && \
	  ./build/src/quendaro-game $(DEMO_DIR)/demo.rpgdir; \
	else \
	  ./build/src/quendaro-game $(ARGS); \
	fi

# The test build runs with AddressSanitizer and UndefinedBehaviorSanitizer,
# and a compiler warning fails it.
test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DQUENDARO_SANITIZE=ON -DQUENDARO_SHARED_LIBS=ON -DQUENDARO_BENCH=ON \
	  -DQUENDARO_WERROR=ON
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUENDARO_TESTS=OFF -DQUENDARO_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@echo "Benchmarks are in build-bench/bench/ (see bench/README.md)"

# Every harness of tests/fuzz built with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, then run for FUZZ_SECONDS from the seed corpus
# that the build writes. New inputs collect in build-fuzz/corpus/<name>,
# failing ones in build-fuzz/findings/<name>/; the run fails when any
# harness found something.
fuzz:
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(DEB_PACKAGES) $(FUZZ_PACKAGES)"
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-$(FUZZ_CLANG) \
	  -DCMAKE_CXX_COMPILER=clang++-$(FUZZ_CLANG) -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
	  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DQUENDARO_TESTS=OFF -DQUENDARO_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)
	@failed=""; \
	for exe in build-fuzz/tests/fuzz/fuzz_*_libfuzzer; do \
	  name=$$(basename $$exe _libfuzzer); name=$${name#fuzz_}; \
	  mkdir -p build-fuzz/corpus/$$name build-fuzz/findings/$$name; \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy $$exe build-fuzz/corpus/$$name \
	    build-fuzz/tests/fuzz/corpus/$$name -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	    -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/findings/$$name/ > build-fuzz/findings/$$name.log 2>&1 \
	    || failed="$$failed $$name"; \
	  grep -E "^stat::number_of_executed_units|^SUMMARY|ERROR: libFuzzer" build-fuzz/findings/$$name.log || true; \
	done; \
	if [ -n "$$failed" ]; then echo "Findings (see build-fuzz/findings/):$$failed"; exit 1; fi; \
	echo "No findings."

clean:
	rm -rf build build-test build-bench build-fuzz
