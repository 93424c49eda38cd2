# make run   builds the suite and starts the weaving menu in this terminal,
#            in the folder run/, where the printer file and saved designs
#            of a trial land (needs only a compiler and CMake).
# make test  installs what the tests lack (apt-get), builds the suite and runs
#            every test.
# make install [PREFIX=/usr/local] [DESTDIR=]
#            builds the suite and installs it under PREFIX (no root needed
#            for a PREFIX of your own, such as ~/.local).
# make deb   builds the Debian package volan_<version>_<arch>.deb here.
BUILD ?= build
RUN_DIR ?= run
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test install deb clean

all: build

CONFIGURE = cmake -S . -B $(BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(BUILD)/CMakeCache.txt:
	$(CONFIGURE)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@mkdir -p "$(RUN_DIR)"
	@bin="$$(cd "$(BUILD)" && pwd)/bin" && cd "$(RUN_DIR)" && exec "$$bin/VOLAN"

# What is missing first: without root, the one apt-get line to run, and a
# stop. Configured again, so that GoogleTest installed since the first
# configuration is found; a build without tests fails rather than passes.
test:
	@.ci/install-deps
	@[ -f "$(BUILD)/CMakeCache.txt" ] || $(CONFIGURE)
	cmake -S . -B $(BUILD) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# A PREFIX given as ~/... is taken from the home folder, whatever the shell.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(patsubst ~%,$(HOME)%,$(PREFIX))"

# The package is built from a build folder of its own, without the tests.
# CPack reads the libraries the programs need with dpkg-shlibdeps (dpkg-dev)
# and finds the programs with file; without them it stops here.
deb:
	@missing=; \
	command -v dpkg-shlibdeps >/dev/null || missing="$$missing dpkg-dev"; \
	command -v file >/dev/null || missing="$$missing file"; \
	if [ -n "$$missing" ]; then \
	  echo "make deb needs packages this machine lacks; install them with:"; \
	  echo "  sudo apt-get install -y$$missing"; \
	  exit 1; \
	fi
	cmake -S . -B $(BUILD)-deb -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(BUILD)-deb -j $(JOBS)
	cd $(BUILD)-deb && cpack -G DEB
	mv $(BUILD)-deb/volan_*.deb .

clean:
	rm -rf $(BUILD) $(BUILD)-deb
