set terminal pngcairo size 1000,600 font 'Sans,11'
set grid
set xlabel 'level'
set xrange [0.5:30.5]
set xtics 1
set key outside right top
set output 'clear.png'
set title 'Chance to clear a level once reached (95 % interval)'
set ylabel 'clear (%)'
set yrange [0:105]
plot 'greedy-1.5s.dat' index 1 using 1:2:3:4 with yerrorlines lc 1 dt 1 pt 5 lw 2 title 'greedy 1.5 s', 'greedy-3s.dat' index 1 using 1:2:3:4 with yerrorlines lc 2 dt 1 pt 5 lw 2 title 'greedy 3 s', 'greedy-5s.dat' index 1 using 1:2:3:4 with yerrorlines lc 3 dt 1 pt 5 lw 2 title 'greedy 5 s', 'solver-1.5s.dat' index 1 using 1:2:3:4 with yerrorlines lc 1 dt 2 pt 6 lw 2 title 'solver 1.5 s', 'solver-3s.dat' index 1 using 1:2:3:4 with yerrorlines lc 2 dt 2 pt 6 lw 2 title 'solver 3 s', 'solver-5s.dat' index 1 using 1:2:3:4 with yerrorlines lc 3 dt 2 pt 6 lw 2 title 'solver 5 s'
set output 'reach.png'
set title 'Chance to reach a level (whole runs from level 1)'
set ylabel 'reach (%, log scale)'
set logscale y
set yrange [0.1:110]
set ytics ('0.1' 0.1, '0.3' 0.3, '1' 1, '3' 3, '10' 10, '30' 30, '100' 100)
plot 'greedy-1.5s.dat' index 0 using 1:5 with linespoints lc 1 dt 1 pt 5 lw 2 title 'greedy 1.5 s', 'greedy-3s.dat' index 0 using 1:5 with linespoints lc 2 dt 1 pt 5 lw 2 title 'greedy 3 s', 'greedy-5s.dat' index 0 using 1:5 with linespoints lc 3 dt 1 pt 5 lw 2 title 'greedy 5 s', 'solver-1.5s.dat' index 0 using 1:5 with linespoints lc 1 dt 2 pt 6 lw 2 title 'solver 1.5 s', 'solver-3s.dat' index 0 using 1:5 with linespoints lc 2 dt 2 pt 6 lw 2 title 'solver 3 s', 'solver-5s.dat' index 0 using 1:5 with linespoints lc 3 dt 2 pt 6 lw 2 title 'solver 5 s'
unset logscale y
set ytics auto
set output 'scores.png'
set title 'Score at the end of a level against its goal: median and quartiles'
set ylabel 'score / goal'
set autoscale y
set yrange [0:*]
plot 'greedy-1.5s.dat' index 0 using 1:7:8 with filledcurves fs transparent solid 0.15 lc 1 notitle, 'greedy-1.5s.dat' index 0 using 1:6 with linespoints lc 1 dt 1 pt 5 lw 2 title 'greedy 1.5 s', 'greedy-3s.dat' index 0 using 1:7:8 with filledcurves fs transparent solid 0.15 lc 2 notitle, 'greedy-3s.dat' index 0 using 1:6 with linespoints lc 2 dt 1 pt 5 lw 2 title 'greedy 3 s', 'greedy-5s.dat' index 0 using 1:7:8 with filledcurves fs transparent solid 0.15 lc 3 notitle, 'greedy-5s.dat' index 0 using 1:6 with linespoints lc 3 dt 1 pt 5 lw 2 title 'greedy 5 s', 'solver-1.5s.dat' index 0 using 1:7:8 with filledcurves fs transparent solid 0.15 lc 1 notitle, 'solver-1.5s.dat' index 0 using 1:6 with linespoints lc 1 dt 2 pt 6 lw 2 title 'solver 1.5 s', 'solver-3s.dat' index 0 using 1:7:8 with filledcurves fs transparent solid 0.15 lc 2 notitle, 'solver-3s.dat' index 0 using 1:6 with linespoints lc 2 dt 2 pt 6 lw 2 title 'solver 3 s', 'solver-5s.dat' index 0 using 1:7:8 with filledcurves fs transparent solid 0.15 lc 3 notitle, 'solver-5s.dat' index 0 using 1:6 with linespoints lc 3 dt 2 pt 6 lw 2 title 'solver 5 s', 1 with lines dt 2 lc rgb 'black' lw 2 title 'goal'
