# make demo: installs what is missing, builds everything and renders the demo.
# make test: installs what is missing, builds the normal and the sanitizer builds and runs every test.
# The sanitizer build uses clang, whose libFuzzer runs the fuzz targets (tests/fuzz) for a bounded time.
# make test-tsan: builds the stress test and the editor tests with ThreadSanitizer and runs the stress test and
# the editor on a stalled preset or settings folder (part of make test).

JOBS ?= $(shell nproc)
BUILD := build
SANITIZE_BUILD := build-sanitize
TSAN_BUILD := build-tsan
CMAKE := cmake -G Ninja
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
                 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp
TSAN_ENV := TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/scripts/tsan.supp

.PHONY: all deps build build-sanitize build-tsan test test-main test-sanitize test-tsan demo install bench clean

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

build-tsan: deps
	@$(CMAKE) -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
	    -DTAVREL_THREAD_SANITIZE=ON >/dev/null
	@cmake --build $(TSAN_BUILD) -j$(JOBS) --target tavrel_stress_tests tavrel_editor_tests

test: test-main test-sanitize test-tsan

test-main: build
	@ctest --test-dir $(BUILD) -j$(JOBS) --output-on-failure

test-sanitize: build-sanitize
	@$(SANITIZER_ENV) ctest --test-dir $(SANITIZE_BUILD) -j$(JOBS) --output-on-failure

test-tsan: build-tsan
	@$(TSAN_ENV) ctest --test-dir $(TSAN_BUILD) -R '^(Stress|PresetFolderStall|PresetLoadStall|SettingsStall)\.' -j$(JOBS) --output-on-failure

demo: build
	@bash scripts/demo.sh $(BUILD)

install: build
	@cmake --install $(BUILD)

bench: build
	@$(BUILD)/bin/tavrel_bench

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD)
