# make demo: installs what is missing, builds everything and renders the demo.
# make test: installs what is missing, builds the normal and the sanitizer builds and runs every test.
# The sanitizer build uses clang, whose libFuzzer runs the fuzz targets (tests/fuzz) for a bounded time.

JOBS ?= $(shell nproc)
BUILD := build
SANITIZE_BUILD := build-sanitize
CMAKE := cmake -G Ninja
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
                 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp

.PHONY: all deps build build-sanitize test test-main test-sanitize demo install bench clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

build-sanitize: deps
	@$(CMAKE) -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
	    -DTAVREL_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS)

test: test-main test-sanitize

test-main: build
	@ctest --test-dir $(BUILD) -j$(JOBS) --output-on-failure

test-sanitize: build-sanitize
	@$(SANITIZER_ENV) ctest --test-dir $(SANITIZE_BUILD) -j$(JOBS) --output-on-failure

demo: build
	@bash scripts/demo.sh $(BUILD)

install: build
	@cmake --install $(BUILD)

bench: build
	@$(BUILD)/bin/tavrel_bench

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
