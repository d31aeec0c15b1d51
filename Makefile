# The two set-up commands of the README: `make run` and `make test`. Each installs what is missing,
# configures, builds, then runs the app or every test.
.PHONY: deps run test bench bench-peer build-release build-asan fuzz clean

deps:
	@scripts/install-deps.sh

build-release: deps
	cmake --preset release
	cmake --build --preset release --target vorlaquin-desktop

build-asan: deps
	cmake --preset asan
	cmake --build --preset asan

run: build-release
	./build/release/apps/desktop/vorlaquin-desktop

test: build-asan
	ctest --preset asan

bench: build-release
	cmake --build --preset release --target benchmarks
	@for b in build/release/bench/*_bench; do echo "== $$b"; "$$b"; done
	@$(MAKE) --no-print-directory bench-peer

# Our Google Play readers beside the Node scraper on the same generated answers (bench/peer, its
# package from the npm registry by its lockfile). `make test` never needs it.
bench-peer: build-release
	cmake --build --preset release --target store_google_versus
	cd bench/peer && npm ci --no-audit --no-fund --loglevel=error
	@echo "== Google Play readers beside the Node peer"
	node bench/peer/store_google_peer.mjs build/release/bench/store_google_versus

# Every fuzz target built with clang and libFuzzer (build/fuzz), each run for FUZZ_SECONDS over a copy
# of its seed corpus; crashes are kept under build/fuzz/artifacts. `make test` only replays the seeds.
FUZZ_SECONDS ?= 60

fuzz:
	@scripts/install-deps.sh --fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz --target fuzz_targets
	scripts/run-fuzz.sh build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
