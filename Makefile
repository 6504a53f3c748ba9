# make run   builds and starts Vendrix
# make test  builds and runs every test (SAN=1 for the AddressSanitizer + UBSan build)
SAN ?= 0
JOBS ?= $(shell nproc)
ifeq ($(SAN),1)
BUILD ?= build-san
CONFIG = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_SANITIZE=ON
else
BUILD ?= build
CONFIG = -DCMAKE_BUILD_TYPE=Release
endif

.PHONY: all deps configure build run test bench fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CONFIG) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/bin/vendrix $(ARGS)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

bench:
	@scripts/install-deps --bench
	@cmake -S . -B $(BUILD) -G Ninja $(CONFIG) -DVX_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# libFuzzer builds need clang; the corpora are replayed by `make test` in any build.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS)

clean:
	rm -rf build build-san build-fuzz
