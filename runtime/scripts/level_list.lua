-- The levels played one after another: the end of one goes on to the next.
-- Paths as game_level takes them, from the engine's working folder. The
-- demo runs through its five layouts; put a game's level files here, in
-- the order they are played, to play through them.
levels = {
    "data/demo/DEMO.PHD",
    "data/demo/DEMO2.TR2",
    "data/demo/DEMO3.TR2",
    "data/demo/DEMO.TR4",
    "data/demo/DEMO.TRC",
}
