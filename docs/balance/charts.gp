set terminal pngcairo size 900,560 font 'Sans,11'
set grid
set key top right
set xlabel 'level'
set xtics 1
set xrange [0.5:10.5]
set output 'winrate.png'
set title 'Win rate by level (95 % interval)'
set ylabel 'win rate (%)'
set yrange [0:105]
set key right center
plot 'random.dat' using 1:2:3:4 with yerrorlines lw 2 title 'random', 'greedy.dat' using 1:2:3:4 with yerrorlines lw 2 title 'greedy', 'solver.dat' using 1:2:3:4 with yerrorlines lw 2 title 'solver'
set output 'scores.png'
set title 'Score at time-up: median and quartiles, and the goal'
set ylabel 'score'
set autoscale y
set key top left
goal(x) = 700 * x - 200
plot 'random.dat' using 1:5:7 with filledcurves fs transparent solid 0.2 lc 1 notitle, 'random.dat' using 1:6 with linespoints lw 2 lc 1 title 'random', 'greedy.dat' using 1:5:7 with filledcurves fs transparent solid 0.2 lc 2 notitle, 'greedy.dat' using 1:6 with linespoints lw 2 lc 2 title 'greedy', 'solver.dat' using 1:5:7 with filledcurves fs transparent solid 0.2 lc 3 notitle, 'solver.dat' using 1:6 with linespoints lw 2 lc 3 title 'solver', goal(x) with lines dt 2 lc rgb 'black' title 'goal'
