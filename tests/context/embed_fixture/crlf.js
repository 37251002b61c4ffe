// one
// two
