# Set-up, build and test on a Debian machine. `make run` and `make test`
# install whatever Debian packages are missing first.

DEB_PACKAGES := cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev imagemagick curl libsdl1.2-dev xvfb xauth liblodepng-dev xdotool libsdl-mixer1.2-dev libjpeg-turbo-progs lua5.4 gifsicle
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all deps build run test bench clean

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

# The test build runs with AddressSanitizer and UndefinedBehaviorSanitizer.
test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DQUENDARO_SANITIZE=ON -DQUENDARO_SHARED_LIBS=ON -DQUENDARO_BENCH=ON
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUENDARO_TESTS=OFF -DQUENDARO_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@echo "Benchmarks are in build-bench/bench/ (see bench/README.md)"

clean:
	rm -rf build build-test build-bench
