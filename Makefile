# The two set-up commands of the README: `make run` and `make test`. Each installs what is missing,
# configures, builds, then runs the app or every test.
.PHONY: deps run test bench build-release build-asan clean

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

clean:
	rm -rf build
