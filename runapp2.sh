#!/bin/bash
F=$1; N=$2; WAIT=$3
R=/tmp/w51a/run-$N; rm -rf $R; mkdir -p $R/{home,config,data,cache,tmp}; mkdir -m 0700 $R/run
cp -r $F $R/dossier
J=/tmp/w51a/$N.journal; rm -f $J
env HOME=$R/home XDG_CONFIG_HOME=$R/config XDG_DATA_HOME=$R/data XDG_CACHE_HOME=$R/cache XDG_RUNTIME_DIR=$R/run TMPDIR=$R/tmp \
 HOLLYQUILL_DOSSIER=$R/dossier HOLLYQUILL_JOURNAL=$J QT_QPA_PLATFORM=offscreen $APPWRAP /work/w-51a/build/src/hollyquill > /tmp/w51a/$N.log 2>&1 &
P=$!
for i in $(seq 600); do grep -q "$WAIT" $J 2>/dev/null && break; sleep 0.05; done
sleep 1
kill -TERM $P; wait $P; echo "exit $?"
